// The list report's layout, planned from a grid's columns.

#include "framework/ListagemLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace zelta;

// Plans a list report from grid columns given as title, field number, width and kind, and checks
// where each column lands. Kept columns stand side by side, each starting where the one before
// ends: widths 60, 200 and 80 give lefts 0, 60, 260 and 340. A total wider than the portrait band
// turns the page to landscape, and a column that overruns even that goes to dropped while later,
// narrower ones are still tried.
TEST(ListagemLayout, ColumnsFollowEachOtherWithAlignmentByKind) {
    const ListagemLayout layout = planejaListagem({{u"Código"_s, 0, 60, FieldKind::Integer},
                                                   {u"Nome"_s, 1, 200, FieldKind::Text},
                                                   {u"Valor"_s, 2, 80, FieldKind::Float},
                                                   {u"Data"_s, 3, 70, FieldKind::Date}});
    EXPECT_FALSE(layout.landscape);
    EXPECT_EQ(layout.footerShift, 0);
    EXPECT_EQ(layout.bandWidth, bandWidthPortrait());
    ASSERT_EQ(layout.items.size(), 4);
    const int lefts[] = {0, 60, 260, 340};
    const bool right[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.items.at(i).left, lefts[i]);
        EXPECT_EQ(layout.items.at(i).field, i);
        EXPECT_EQ(layout.items.at(i).rightAligned, right[i]);
    }
    EXPECT_TRUE(layout.dropped.isEmpty());
}

TEST(ListagemLayout, TooWideForPortraitTurnsLandscapeAndDropsWhatDoesNotFit) {
    // Portrait holds 718 units, landscape 1047.
    ASSERT_EQ(bandWidthPortrait(), 718);
    ASSERT_EQ(bandWidthLandscape(), 1047);
    const ListagemLayout layout = planejaListagem({{u"A"_s, 0, 400, FieldKind::Text},
                                                   {u"B"_s, 1, 400, FieldKind::Text},  // turns landscape
                                                   {u"C"_s, 2, 300, FieldKind::Text},  // 1100 > 1047: dropped
                                                   {u"D"_s, 3, 200, FieldKind::Text},  // 1000 fits
                                                   {u"E"_s, 4, 48, FieldKind::Text}}); // 1048: dropped
    EXPECT_TRUE(layout.landscape);
    // This is one less than the difference between the bands, 1047 - 718 = 329, so the subtraction
    // cannot stand in for it.
    EXPECT_EQ(layout.footerShift, 328);
    EXPECT_EQ(layout.bandWidth, 1047);
    ASSERT_EQ(layout.items.size(), 3);
    EXPECT_EQ(layout.items.at(2).title, u"D"_s);
    // D starts where B ends, at 400 + 400; the dropped C leaves no gap.
    EXPECT_EQ(layout.items.at(2).left, 800);
    ASSERT_EQ(layout.dropped.size(), 2);
    EXPECT_EQ(layout.dropped.at(0).title, u"C"_s);
    EXPECT_EQ(layout.dropped.at(1).title, u"E"_s);
}

// The limit is inclusive: a column of 718 units fills the portrait band exactly and does not turn
// the page.
TEST(ListagemLayout, ExactFitStaysPortrait) {
    const ListagemLayout layout = planejaListagem({{u"A"_s, 0, 718, FieldKind::Text}});
    EXPECT_FALSE(layout.landscape);
    EXPECT_EQ(layout.items.size(), 1);
}
