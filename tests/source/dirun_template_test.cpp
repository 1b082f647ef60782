// The DIRUN template as the platform builds the dialog from it: every control with its
// class, text, place, size and style word, in template order.
#include "tests/source/source_fixture.h"

namespace {

// Script lines and checks are only queued here; they play once RunSourceDialog starts the input,
// so everything the open dialog must show is queued before that call.
TEST_F(SourceTest, TheDialogIsBuiltFromTheDirunTemplate) {
    EXPECT_EQ(DIRUN_TEMPLATE.resourceId, 2);
    Check([] {
        auto dialog = tolvex::ViewWindow(tolvex::FindOpenWindow("DIRUN"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->text, "Source Files");
        EXPECT_EQ(dialog->style, 0x90C000C0u);
        EXPECT_EQ(dialog->fontName, "Helv");
        EXPECT_EQ(dialog->fontSize, 8);
        EXPECT_EQ((std::vector<short>{dialog->x, dialog->y, dialog->cx, dialog->cy}),
                  (std::vector<short>{78, 39, 134, 116}));
        struct Control {
            WORD id;
            ControlClass cls;
            const char* text;
            short x, y, cx, cy;
            DWORD style;
        };
        const Control expected[] = {
            {100, CC_LISTBOX, "", 3, 25, 75, 41, 0x50A0048B},
            {101, CC_LISTBOX, "", 4, 71, 74, 41, 0x50A00483},
            {1, CC_BUTTON, "&Ok", 89, 27, 33, 14, 0x50010000},
            {2, CC_BUTTON, "Ca&ncel", 89, 47, 34, 14, 0x50010000},
            {104, CC_STATIC, "c:\\", 6, 9, 119, 8, 0x50000000}, // "Text" until filled
            {105, CC_BUTTON, "None", 90, 73, 34, 14, 0x50010000},
            {106, CC_BUTTON, "All", 91, 92, 34, 14, 0x50010000},
        };
        // A failed ASSERT leaves just this lambda, so the queued click still ends the dialog. It
        // also keeps the loop from indexing past the children.
        ASSERT_EQ(dialog->children.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            auto control = tolvex::ViewWindow(dialog->children[i]);
            ASSERT_TRUE(control);
            const Control& want = expected[i];
            // A wrong id is reported by its row, because the id itself is in doubt; the later
            // checks name the wanted id instead.
            EXPECT_EQ(control->id, want.id) << i;
            EXPECT_EQ(control->cls, want.cls) << want.id;
            EXPECT_EQ(control->text, want.text) << want.id;
            EXPECT_EQ((std::vector<short>{control->x, control->y, control->cx, control->cy}),
                      (std::vector<short>{want.x, want.y, want.cx, want.cy}))
                << want.id;
            EXPECT_EQ(control->style, want.style) << want.id;
        }
    });
    // Button 2 is Ca&ncel. Without this click nothing in the test would end the modal dialog, and
    // RunSourceDialog would not return its 0.
    Script("click DIRUN 2");
    EXPECT_EQ(RunSourceDialog(), 0);
    // The fifth item is control 104. The open dialog showed "c:\" there, yet the template keeps
    // its own text, so filling the control must not write back into it.
    EXPECT_STREQ(DIRUN_TEMPLATE.items[4].text, "Text");
}

} // namespace
