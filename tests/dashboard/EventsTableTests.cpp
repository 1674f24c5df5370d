// The events list's table on the offscreen platform: its columns follow the
// events that come, and its cells, drawn from texts laid out once, look as
// the style draws them.
#include "dashboard/CachedTextDelegate.h"
#include "dashboard/EventRows.h"
#include "dashboard/EventsPanel.h"
#include "dashboard/SteadyScrollBar.h"
#include "dashboard/WidgetProbes.h"
#include "monitor/Event.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Where a cell has ink: the box of its pixels that are not the colour of
// its top left corner, or an empty box.
QRect InkOf(const QImage& drawn, const QRect& cell)
{
    // The ground is sampled two pixels inside the corner, clear of a grid line or frame at the
    // cell's edge. It is read from each cell anew, so a selected cell is compared with its own
    // highlight colour.
    const QColor ground = drawn.pixelColor(cell.topLeft() + QPoint(2, 2));
    QRect ink;
    // QRect::bottom() is top + height - 1, so a cell 30 pixels high from y = 0 is scanned from 2
    // to 27: two pixels are left out on each side, and the grid line is not taken for ink.
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            if (drawn.pixelColor(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    // Uniting with a null rectangle gives the other one, so the first inked pixel starts the box,
    // and a cell without ink returns it empty.
    return ink;
}

std::string Text(const QRect& box)
{
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

} // namespace

TEST(EventsTable, AnEventWithALongerTextThanAnyShownWidensItsColumn)
{
    EventsPanel panel({});
    panel.resize(900, 300);
    panel.show();
    const QTableView& table = *panel.table();
    panel.add({.kind = EventKind::Remark, .user = "ann", .text = "short"});
    // Measured with only the short name listed, as the width that the longer name has to exceed.
    const int narrow = table.columnWidth(EventRows::UserColumn);

    panel.add({.kind = EventKind::Remark, .user = "an operator with a long name", .text = "longer"});
    // Row 0 is the event just added, since the newest stands at the top. Its own size hint tells
    // the width at which the name fits whole.
    const int needed = table.sizeHintForIndex(table.model()->index(0, EventRows::UserColumn)).width();
    EXPECT_GT(table.columnWidth(EventRows::UserColumn), narrow);
    EXPECT_GE(table.columnWidth(EventRows::UserColumn), needed) << "nothing cut";

    // A short text arriving last must not shrink the column, because the long name is now a row
    // further down.
    panel.add({.kind = EventKind::Remark, .user = "ann", .text = "short again"});
    EXPECT_GE(table.columnWidth(EventRows::UserColumn), needed) << "the longer one is still listed";
}

TEST(EventsTable, CellsDrawnFromKeptTextsLookAsTheStyleDrawsThem)
{
    QStandardItemModel rows(3, 2);
    const QStringList texts{QStringLiteral("21:23:10"), QStringLiteral("Comm Lost Port.3"), QStringLiteral("port lost"),
                            QStringLiteral("a text far too long for the narrow column it is given"),
                            QStringLiteral("remark"), QStringLiteral("Ä Ö Ü é ñ 受信なし")};
    // Filled row by row, two to a row: text 3, the one far too long, lands in row 1, column 1.
    // That row is selected below, so the shortened text is also compared in the highlight's
    // colours.
    for (int i = 0; i < texts.size(); ++i)
        rows.setItem(i / 2, i % 2, new QStandardItem(texts[i]));
    QTableView table;
    table.setModel(&rows);
    table.setWordWrap(false);  // as the events list has it
    table.resize(420, 160);
    table.setColumnWidth(0, 140);
    table.setColumnWidth(1, 200);
    table.selectRow(1);  // a selected row in the highlight's colours
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // The picture to compare with has to be taken before the delegate is replaced, while the table
    // still draws with its default one.
    const QImage byStyle = table.grab().toImage();
    // setItemDelegate() does not take ownership; the table given as parent deletes the delegate.
    table.setItemDelegate(new CachedTextDelegate(&table));
    for (int round = 0; round < 2; ++round) {  // laid out, then kept
        const QImage kept = table.grab().toImage();
        for (int row = 0; row < rows.rowCount(); ++row) {
            for (int column = 0; column < rows.columnCount(); ++column) {
                // visualRect() counts from the viewport, but the picture is of the whole table
                // with its headers, so the cell is shifted by the viewport's place in it.
                const QRect cell = table.visualRect(rows.index(row, column)).translated(table.viewport()->pos());
                const QRect expected = InkOf(byStyle, cell);
                // Without this, a cell that was out of sight or blank in both pictures would pass
                // as alike.
                ASSERT_FALSE(expected.isEmpty());
                // What is compared is the box around the ink, so this catches a text that is
                // shifted, cut elsewhere or of another size, not one with other letters in the
                // same box.
                EXPECT_TRUE(Near(InkOf(kept, cell), expected))
                    << "row " << row << " column " << column << ": " << Text(InkOf(kept, cell)) << " where the style drew "
                    << Text(expected) << " (round " << round << ")";
            }
        }
    }
}

TEST(EventsTable, CellsAreMeasuredFromKeptTextsAsTheStyleMeasuresThem)
{
    QStandardItemModel rows(0, 1);
    for (const QString& text : {QStringLiteral("21:23:10"), QStringLiteral("alarm raised"), QStringLiteral(""),
                                QStringLiteral("an operator with a long name"), QStringLiteral("Ä Ö Ü é ñ 受信なし")})
        rows.appendRow(new QStandardItem(text));
    QTableView table;
    table.setModel(&rows);
    table.show();
    const QStyledItemDelegate byStyle;
    const CachedTextDelegate kept;
    QStyleOptionViewItem option;
    // Both delegates get the same font, palette and widget from the table, so a difference in
    // width can only come from how they measure.
    option.initFrom(&table);
    option.widget = &table;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex cell = rows.index(row, 0);
        const QString text = cell.data().toString();
        // The same cell is measured twice: the first call meets the text for the first time, the
        // second must give the same width from what was kept. The empty text goes through both as
        // well.
        EXPECT_EQ(kept.sizeHint(option, cell).width(), byStyle.sizeHint(option, cell).width()) << text.toStdString();
        EXPECT_EQ(kept.sizeHint(option, cell).width(), byStyle.sizeHint(option, cell).width())
            << "kept: " << text.toStdString();
    }
}

TEST(EventsTable, TheScrollBarOfAGrowingListRepaintsOnlyWhenItsDrawingChanges)
{
    SteadyScrollBar steady(Qt::Vertical);
    QScrollBar plain(Qt::Vertical);
    // The cast gives both entries one type; from two different pointer types the list's type could
    // not be deduced.
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&steady), &plain}) {
        bar->resize(16, 300);
        bar->setRange(0, 5000);
        bar->setPageStep(15);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    }
    // Lets the paints caused by showing the bars pass before the counter is installed, so that
    // counting starts from a bar at rest.
    QTest::qWait(20);
    EventCounter paints(QEvent::Paint);
    steady.installEventFilter(&paints);
    // Makes the same change to both bars and checks that they look alike afterwards. The plain bar
    // is the measure: a repaint wrongly left out would show as a difference between the pictures.
    const auto both = [&](const std::function<void(QScrollBar&)>& change) {
        change(steady);
        change(plain);
        // A repaint is only posted by the change, so the event loop has to run before the count is
        // read.
        QTest::qWait(20);
        const int painted = paints.count;  // grabbing paints too
        EXPECT_EQ(steady.grab().toImage(), plain.grab().toImage());
        paints.count = painted;
    };

    // A page of 15 among some 5015 steps is about 0.9 of a pixel on a bar of 300, and 20 rows more
    // hardly alter that. With the value at 0 the slider therefore stays as drawn.
    for (int row = 1; row <= 20; ++row)
        both([row](QScrollBar& bar) { bar.setMaximum(5000 + row); });
    EXPECT_EQ(paints.count, 0) << "a row more among thousands moves nothing";
    // Now the page of 15 is set against a range of 20, a good 40 percent of the whole, so the
    // slider must grow.
    both([](QScrollBar& bar) { bar.setMaximum(20); });
    EXPECT_GE(paints.count, 1) << "a longer slider";
    // The count runs on through the test, so the next step is judged by what it adds.
    const int before = paints.count;
    both([](QScrollBar& bar) { bar.setValue(10); });
    EXPECT_GT(paints.count, before) << "a slider that moved";
    // At the far end, and a row more: the arrow there is no longer at its end.
    both([](QScrollBar& bar) {
        // The maximum goes first: the value is held within the range, and with the maximum still
        // at 20 it would stop there instead of reaching 5000.
        bar.setMaximum(5000);
        bar.setValue(5000);
    });
    // No count is checked here; the comparison of the pictures inside the helper is the test, with
    // the value at 5000 and the end now at 5001.
    both([](QScrollBar& bar) { bar.setMaximum(5001); });
}
