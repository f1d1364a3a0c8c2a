// The About box's text in a message box on the in-memory screen: the four
// centred lines, the Chinese line two cells a character, the OK button with
// its shadow, the box's shadow.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/msgbox.h"
#include "demo/about_box.h"
#include "demo/demoapp.h"
#include "demo/memory_rows.h"
#include "support/scripted_program.h"
#include "terminal/unicode.h"

using namespace korvane;
using namespace korvane::test;

namespace {

TEST(AboutBox, FourCentredLinesAndTheOkButton)
{
    ProgramScene<> p;
    std::string rows[9];
    std::string shadowRight, shadowBelow;
    std::u16string first, last;
    int firstWidth = 0;
    const std::map<char, uint8_t> shadow = {{'s', ShadowAttr}};
    p.program->Do([&] {
        for (int i = 0; i < 9; ++i)
            rows[i] = Utf8Columns(p.screen, kAboutLeft, kAboutTop + i, 40);
        for (int y = kAboutTop + 1; y <= kAboutTop + 9; ++y)
            shadowRight += p.screen.Attrs(y, shadow).substr(60, 2);
        shadowBelow = p.screen.Attrs(kAboutTop + 9, shadow).substr(22, 40);
        // The Chinese line: its twelve characters take two cells each.
        first = p.screen.Cell(28, 13).Text();
        firstWidth = ClusterWidth(first);
        last = p.screen.Cell(50, 13).Text();
    });
    p.program->Script(KeyDown(kbEnter));
    EXPECT_EQ(MessageBox(AboutText, nullptr, mfInformation | mfOKButton), cmOK);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows[i], kAboutBox[i]) << "row " << kAboutTop + i;
    EXPECT_EQ(shadowRight, std::string(18, 's'));
    EXPECT_EQ(shadowBelow, std::string(40, 's'));
    EXPECT_EQ(first, u"我");
    EXPECT_EQ(firstWidth, 2);
    EXPECT_EQ(last, u"。");
}

} // namespace
