#pragma once
// Layout rules of the analysis window shared by its arrangement and tests.
class QWidget;

namespace stemlyx {

// A result grid with fewer rows than this shows all of them.
inline constexpr int kGridAllRowsBelow = 15;

// Moves what a page holds into a scroll area filling the page, so that what
// does not fit scrolls inside the page, not the window.
void ScrollInsidePage(QWidget* page);

// The factor (1, 2, 4, ...) by which an axis of `span` with ticks every
// `step` thins its labels so that each of labelWidth pixels fits between
// its neighbours on plotWidth pixels.
int FittedTickStep(double span, double step, double plotWidth, int labelWidth);

} // namespace stemlyx
