// Every figure a window prints on the real files, with every choice of its
// selection boxes made once: no binary noise of a sum (117.259999999999)
// and no sentinel value standing in for a missing one.
#include "FrameFiles.h"

#include "core/ChildChart.h"
#include "widgets/StringGrid.h"

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// A decimal part with a run of six 9s, or six 0s and then a digit.
const QRegularExpression kNoise(QStringLiteral("\\d\\.\\d*(?:9{6}|0{6}[1-9])"));
// The limits of the integer types and of a double, and their texts.
const QRegularExpression kSentinel(QStringLiteral(
    "(?<![\\d.])-?(?:2147483647|2147483648|4294967295|9223372036854775807|9223372036854775808)(?![\\d.])|"
    "1\\.79769|\\bNaN\\b|\\bINF\\b|\\binf\\b|\\bnan\\b"));

bool Offends(const QString& text)
{
    return kNoise.match(text).hasMatch() || kSentinel.match(text).hasMatch();
}

// What the window shows now: the cells of its grids, its labels, edits,
// memos and chart texts; each offending text with the place it stands.
QStringList OffendingTexts(const QWidget& window)
{
    QStringList out;
    for (const TStringGrid* g : window.findChildren<TStringGrid*>())
        for (int c = 0; c < g->colCount(); ++c)
            for (int r = 0; r < g->rowCount(); ++r)
                if (const QString t = g->cell(c, r); Offends(t))
                    out << QStringLiteral("%1[%2,%3] %4").arg(g->objectName()).arg(c).arg(r).arg(t);
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (Offends(l->text()))
            out << l->objectName() + QStringLiteral(" ") + l->text();
    for (const QLineEdit* e : window.findChildren<QLineEdit*>())
        if (Offends(e->text()))
            out << e->objectName() + QStringLiteral(" ") + e->text();
    for (const TMemo* m : window.findChildren<TMemo*>())
        for (const QString& line : m->lines())
            if (Offends(line))
                out << m->objectName() + QStringLiteral(" ") + line;
    // Chart titles, axis titles and category labels, series names and the
    // labels of bars and slices.
    for (const TChart* view : window.findChildren<TChart*>()) {
        const QChart* chart = view->chart();
        QStringList texts{chart->title()};
        for (QAbstractAxis* axis : chart->axes()) {
            texts << axis->titleText();
            if (auto* bars = qobject_cast<QBarCategoryAxis*>(axis))
                texts << bars->categories();
            if (auto* cats = qobject_cast<QCategoryAxis*>(axis))
                texts << cats->categoriesLabels();
        }
        for (const QAbstractSeries* series : chart->series()) {
            texts << series->name();
            if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series))
                for (const QBarSet* set : bars->barSets())
                    texts << set->label();
            if (const auto* pie = qobject_cast<const QPieSeries*>(series))
                for (const QPieSlice* slice : pie->slices())
                    texts << slice->label();
        }
        for (const QString& t : texts)
            if (Offends(t))
                out << view->objectName() + QStringLiteral(" ") + t;
    }
    return out;
}

} // namespace

TEST(PrintedFigurePatterns, NoiseAndSentinelsAreTellable)
{
    for (const char* bad :
         {"117.259999999999", "0.30000000000000004", "2147483647-", "-2147483648", "NaN", "1.79769E308"})
        EXPECT_TRUE(Offends(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"117.26", "6500000.5", "0.0001", "21474836", "2147483647.5x", "1E-7", "12-", "99999"})
        EXPECT_FALSE(Offends(QString::fromLatin1(good))) << good;
}

class PrintedFigures : public FrameFiles, public ::testing::WithParamInterface<QString> {};

TEST_P(PrintedFigures, EveryChoiceOfEveryBoxPrintsCleanFigures)
{
    OpenFileList = {CopyReal(GetParam())};
    MainWindow().FileOpen1Accept();
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    TChildForm& w = *windows[0];
    // Each offending text once, with the first choice that showed it.
    QMap<QString, QString> found;
    auto scan = [&](const QString& choice) {
        for (const QString& t : OffendingTexts(w))
            if (!found.contains(t))
                found.insert(t, choice);
    };
    auto choose = [](TComboBox* box, int i) {
        box->setItemIndex(i);
        InvokeHandler([&] { box->onChange(); });
    };
    scan(QStringLiteral("as opened"));
    for (TComboBox* box : w.findChildren<TComboBox*>()) {
        if (!box->onChange)
            continue;
        const int before = box->itemIndex();
        for (int i = 0; i < box->count(); ++i) {
            choose(box, i);
            scan(box->objectName() + QStringLiteral("=") + box->itemText(i));
        }
        choose(box, before);
    }
    // The product and product-group lists follow the chosen species.
    const std::pair<TComboBox*, TComboBox*> nested[] = {
        {w.ComboTrsl1, w.ComboProdGr}, {w.ComboTrsl2, w.ComboProd}, {w.ComboTrsl3, w.ComboProd2}};
    for (const auto& [species, items] : nested) {
        for (int s = 0; s < species->count(); ++s) {
            choose(species, s);
            for (int i = 0; i < items->count(); ++i) {
                choose(items, i);
                scan(species->itemText(s) + QStringLiteral(" / ") + items->itemText(i));
            }
        }
    }
    QStringList report;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        report << it.value() + QStringLiteral(": ") + it.key();
    EXPECT_TRUE(report.isEmpty()) << report.mid(0, 40).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealFiles, PrintedFigures, ::testing::Values(kV21, kV30, kV33),
                         [](const auto& info) { return QString(info.param).left(9).toStdString(); });
