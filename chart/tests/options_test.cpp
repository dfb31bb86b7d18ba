// Chart settings (pen menu marks, pens, captions, custom colours, font
// descriptions) and the ASCII export file.
#include <gtest/gtest.h>

#include <QFile>

#include "chart/core/asciiexport.h"
#include "chart/ui/chartoptions.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::chart;

using namespace elvano::chart::ui;

// Sizes have the numbers from 1001 and styles those from 1010, so 1012 is style 2. The marks are
// copies taken at one moment and must be fetched again after each choice.
TEST(PenMenu, SizeGreysTheStylesAndStyleChecksStay)
{
    ChartSettings s;
    PenMenuMarks m = s.penMarks();
    EXPECT_EQ(m.sizeChecked, (std::array<bool, 5>{false, true, false, false, false}));
    EXPECT_EQ(m.styleChecked, (std::array<bool, 5>{true, false, false, false, false}));
    // The default pen is 2 wide, shown by the second size mark. Styles can be chosen only at width
    // 1, because wider pens are drawn solid.
    EXPECT_FALSE(m.styleEnabled);
    ASSERT_TRUE(s.choosePenSize(1001));
    ASSERT_TRUE(s.choosePenStyle(1012));  // "Dot"
    m = s.penMarks();
    EXPECT_TRUE(m.styleEnabled);
    EXPECT_EQ(m.styleChecked, (std::array<bool, 5>{false, false, true, false, false}));
    EXPECT_EQ(s.dataPen().style(), Qt::DotLine);
    ASSERT_TRUE(s.choosePenSize(1003));
    m = s.penMarks();
    EXPECT_FALSE(m.styleEnabled);
    EXPECT_EQ(m.sizeChecked, (std::array<bool, 5>{false, false, true, false, false}));
    // The style stays checked while greyed; the wide pen draws solid.
    EXPECT_EQ(m.styleChecked, (std::array<bool, 5>{false, false, true, false, false}));
    EXPECT_EQ(s.dataPen().style(), Qt::SolidLine);
    EXPECT_EQ(s.dataPen().width(), 3);
    // Going back to width 1 brings the dotted line back without a new choice. The wide pen only
    // overrides the style when the pen is made; the stored number stays 2.
    ASSERT_TRUE(s.choosePenSize(1001));
    EXPECT_TRUE(s.penMarks().styleEnabled);
    EXPECT_EQ(s.dataPen().style(), Qt::DotLine);
    // Numbers outside the popups change nothing.
    EXPECT_FALSE(s.choosePenSize(1006));
    EXPECT_FALSE(s.choosePenStyle(1015));
    // The refused calls must leave both stored numbers alone, not merely return false.
    EXPECT_EQ(s.penSize, 1);
    EXPECT_EQ(s.penStyle, 2);
}

TEST(PenMenu, StylesMapToThePlatformStyles)
{
    // The position in this table is the style number used by the menu and the settings, so its
    // order must not change.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(makePen(i, 1, Qt::blue).style(), styles[i]);
        EXPECT_EQ(makePen(i, 2, Qt::blue).style(), Qt::SolidLine);
    }
    ChartSettings s;
    EXPECT_EQ(s.dataPen().color(), QColor(0, 0, 255));
    EXPECT_EQ(s.dataPen().width(), 2);
}

TEST(Captions, CutToTwoHundredCharacters)
{
    PStr256 buf{};
    setCaption(buf, std::string(250, 'x'));
    EXPECT_EQ(captionText(buf), std::string(200, 'x'));
    setCaption(buf, "short");
    // A shorter caption written over a longer one must leave nothing of the old text behind.
    EXPECT_EQ(captionText(buf), "short");
    // Characters, not bytes; the buffer's 256 bytes are never exceeded and
    // no character is cut in two.
    std::string umlauts;
    // Each character takes two bytes, so 200 of them would need 400. Here the buffer size ends the
    // text before the character limit does, and an even byte count shows that the last character
    // is whole.
    for (int i = 0; i < 210; ++i) umlauts += "\xC3\xA4";
    setCaption(buf, umlauts);
    const std::string got = captionText(buf);
    EXPECT_LE(got.size(), 256u);
    EXPECT_EQ(got.size() % 2, 0u);
    EXPECT_EQ(got, umlauts.substr(0, got.size()));
    std::string mixed = std::string(150, 'a');
    for (int i = 0; i < 60; ++i) mixed += "\xC3\xB6";
    setCaption(buf, mixed);
    // This time the character limit decides: 150 single bytes and 50 characters of two bytes make
    // 200 characters in 250 bytes, which fits. Counting bytes would have cut the text too early.
    EXPECT_EQ(captionText(buf), mixed.substr(0, 150 + 2 * 50));
}

TEST(CustomColours, StartDarkBlueAndKeepChangesPerWindowType)
{
    // The reference leads to the stored table itself, so a change made through it is found by
    // later calls with the same two keys. A copy here would lose the change to entry 3.
    auto& t = customColours("test-signal", ColourTable::Diagram);
    // The blue part grows by 16 per entry, from 0 to 240; entry 3 starts as 48, the value the
    // untouched tables must still show below.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(t[static_cast<std::size_t>(k)], QColor(0, 0, 16 * k));
    t[3] = QColor(1, 2, 3);
    EXPECT_EQ(customColours("test-signal", ColourTable::Diagram)[3], QColor(1, 2, 3));
    EXPECT_EQ(customColours("test-signal", ColourTable::Background)[3], QColor(0, 0, 48));
    EXPECT_EQ(customColours("test-calibration", ColourTable::Diagram)[3], QColor(0, 0, 48));
}

TEST(Fonts, DescriptionAndFont)
{
    LogFont lf;
    EXPECT_EQ(lf.height, 18);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_EQ(lf.faceName, "Times New Roman");
    // The height is taken as a pixel size and not as points, so it doesn't depend on the
    // resolution of the screen. Weight 700 corresponds to bold.
    const QFont f = makeFont(lf);
    EXPECT_EQ(f.pixelSize(), 18);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_FALSE(f.italic());
    QFont chosen(QStringLiteral("Liberation Sans"));
    chosen.setPixelSize(24);
    chosen.setItalic(true);
    const LogFont back = describeFont(chosen, lf);
    EXPECT_EQ(back.height, 24);
    EXPECT_TRUE(back.italic);
    EXPECT_EQ(back.faceName, "Liberation Sans");
    EXPECT_EQ(back.outPrecision, 3);
}

TEST(AsciiExport, LinesOfScientificText)
{
    Mess x{}, y{};
    // The values start at index 1 of the array, which is why the loop below compares with i + 1.
    // The negative and the very large number check that sign and exponent don't change the column
    // width.
    svxtest::fill(x, {1, 2.5L, -0.001L});
    svxtest::fill(y, {20, 0, 1e30L});
    const std::string text = asciiExportText(x.first(), y.first(), 3);
    EXPECT_EQ(text.substr(0, 49), " 1.00000000000000E+0000  2.00000000000000E+0001\r\n");
    // Every line: 23 characters, a blank, 23 characters, CR LF, and the
    // numbers read back as the values held.
    ASSERT_EQ(text.size(), 3u * 49u);
    for (int i = 0; i < 3; ++i) {
        const std::string line = text.substr(static_cast<std::size_t>(i) * 49, 49);
        EXPECT_EQ(line[23], ' ');
        EXPECT_EQ(line.substr(47), "\r\n");
        long double a = 0, b = 0;
        ASSERT_TRUE(svx::parseNumber(line.substr(0, 23), a));
        ASSERT_TRUE(svx::parseNumber(line.substr(24, 23), b));
        EXPECT_NEAR_REAL(a, x[i + 1], 10);
        EXPECT_NEAR_REAL(b, y[i + 1], 10);
    }
    // No points give an empty text and no error, while a count that is negative or too large is
    // refused by an exception.
    EXPECT_EQ(asciiExportText(x.first(), y.first(), 0), "");
    EXPECT_THROW(asciiExportText(x.first(), y.first(), 5001), ExportError);
    EXPECT_THROW(asciiExportText(x.first(), y.first(), -1), ExportError);
}

TEST(AsciiExport, WritesNewFilesAndReplacesOldOnesWhole)
{
    svxtest::TempDir dir;
    Mess x{}, y{};
    svxtest::fill(x, {1, 2});
    svxtest::fill(y, {20, 30});
    const std::string path = dir.file("curve.txt");
    writeAsciiExport(path, x.first(), y.first(), 2);
    EXPECT_EQ(svxtest::readText(path), asciiExportText(x.first(), y.first(), 2));
    // The second export is shorter than the first. If the old file were overwritten in place, its
    // second line would remain at the end.
    writeAsciiExport(path, x.first(), y.first(), 1);
    EXPECT_EQ(svxtest::readText(path), " 1.00000000000000E+0000  2.00000000000000E+0001\r\n");
    writeAsciiExport(path, x.first(), y.first(), 0);
    EXPECT_EQ(svxtest::readText(path), "");
    // A failed export reports the file and leaves the old one alone.
    svxtest::writeText(path, "old");
    // The refused count must be noticed before the old file is touched, or its content would
    // already be gone.
    EXPECT_THROW(writeAsciiExport(path, x.first(), y.first(), 6000), ExportError);
    EXPECT_EQ(svxtest::readText(path), "old");
    try {
        writeAsciiExport(dir.file("no/such/dir/x.txt"), x.first(), y.first(), 1);
        // Reaching this line means that no exception came. ADD_FAILURE records that and doesn't
        // throw, so the handler below can't swallow it.
        ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/dir/x.txt"), std::string::npos);
    }
    EXPECT_STREQ(ExportDialogTitle, "ASCII Datei exportieren");
}
