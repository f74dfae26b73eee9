#pragma once
// Captions of the analysis window's controls: one setter and getter for
// every kind (buttons, group boxes, labels, tab pages, the label of a
// labelled edit), and the caption tables of the two languages.
#include <QString>

#include <vector>

class QWidget;

namespace stemlyx {

class TChildForm;

// A tab page's caption is its tab text; a labelled edit's its edit label.
void SetControlCaption(QWidget* control, const QString& caption);
QString ControlCaption(const QWidget* control);

struct TCaptionRow {
    const char* control; // object name
    const char* swedish; // UTF-8
    const char* english; // UTF-8; null: the Swedish text in both languages
};

// Captions set in a Swedish window (designed captions are placeholders).
const std::vector<TCaptionRow>& SwedishCaptionTable();
// Captions set in an English window, with their Swedish counterparts.
const std::vector<TCaptionRow>& EnglishCaptionTable();
// The header row of the tracking table, columns 0..7.
const std::vector<TCaptionRow>& TrackingHeaderTable();

// Sets the designed (Swedish) captions of a new window.
void ApplyDesignedCaptions(TChildForm& form);

} // namespace stemlyx
