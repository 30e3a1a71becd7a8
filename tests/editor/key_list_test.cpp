// The pick lists: moving, scrolling and paging the highlight, the keys that
// beep and those that do nothing, in both lists.
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

enum class List { Function, Substitute };

const char* FunctionName(int index) {
    static std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const char* state : {"", "Shift ", "Ctrl ", "Alt "}) {
            for (int k = 1; k <= 12; ++k) n.push_back(std::string(state) + "F" + std::to_string(k));
        }
        return n;
    }();
    return names[index].c_str();
}

// What the window shows: the names on rows 7 to 16 and the highlighted row.
struct Window {
    std::vector<std::string> names;
    int highlightRow = -1;
};

Window Shown(const EditorSession& s, List list) {
    const int column = list == List::Function ? 11 : 28;
    const int width = list == List::Function ? 20 : 25;
    Window w;
    for (int r = 7; r <= 16; ++r) {
        std::string name = s.Text(r, column + 1, width - 1);
        name.erase(name.find_last_not_of(' ') + 1);
        w.names.push_back(name);
        if (s.RunAttr(r, column, width) == 0x71) {
            EXPECT_EQ(w.highlightRow, -1) << "two rows highlighted";
            w.highlightRow = r;
        }
    }
    return w;
}

// Starts a session and goes to the function-key list, or on with F1 to the
// substitute list.
void EnterList(EditorSession& s, List list) {
    s.Start(" LIST.KEY");
    s.Press({ENTER});
    if (list == List::Substitute) s.Press({ENTER});
}

struct MoveCase {
    const char* name;
    List list;
    std::vector<uint16_t> keys;
    int top;  // function-key index or substitute index on row 7
    int highlightRow;
    std::string highlighted;
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

std::string SubstituteName(int index) {
    static const char* const keys[] = {
        "White Home",        "White Up Arrow", "White PgUp",      "Gray -",           "White Left Arrow",
        "White Right Arrow", "Gray +",         "Gray *",          "White End",        "White Down Arrow",
        "White PgDn",        "White Ins",      "White Del",       "Gray /",           "Gray Home",
        "Gray Up Arrow",     "Gray Page Up",   "Gray Left Arrow", "Gray Right Arrow", "Gray End",
        "Gray Down Arrow",   "Gray Page Down", "Gray Insert",     "Gray Delete",      "Keypad Enter"};
    return index < 25 ? keys[index] : FunctionName(index - 25);
}

std::vector<uint16_t> Repeat(uint16_t key, int n) { return std::vector<uint16_t>(n, key); }
std::vector<uint16_t> Then(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, ShowTheWindowAndHighlight) {
    const MoveCase& c = GetParam();
    EditorSession s;
    EnterList(s, c.list);
    s.Press(c.keys);
    ASSERT_TRUE(s.Waiting());
    const Window w = Shown(s, c.list);
    for (int r = 0; r < 10; ++r) {
        const std::string expected = c.list == List::Function ? FunctionName(c.top + r) : SubstituteName(c.top + r);
        EXPECT_EQ(w.names[r], expected) << "row " << 7 + r;
    }
    EXPECT_EQ(w.highlightRow, c.highlightRow);
    if (w.highlightRow >= 7) {
        EXPECT_EQ(w.names[w.highlightRow - 7], c.highlighted);
    }
    EXPECT_EQ(s.Beeps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Moves,
    ::testing::Values(
        MoveCase{"start", List::Function, {}, 0, 7, "F1"},
        MoveCase{"up_on_first_entry", List::Function, {UP, GREY_UP}, 0, 7, "F1"},
        MoveCase{"down_inside", List::Function, {DOWN, GREY_DOWN}, 0, 9, "F3"},
        MoveCase{"down_scrolls_at_bottom", List::Function, Repeat(DOWN, 11), 2, 16, "F12"},
        MoveCase{"up_scrolls_at_top", List::Function, Then(Repeat(DOWN, 11), Repeat(UP, 10)), 1, 7, "F2"},
        MoveCase{"pgdn_from_top_keeps_window", List::Function, {PGDN}, 0, 16, "F10"},
        MoveCase{"second_pgdn_pages", List::Function, {PGDN, PGDN}, 9, 16, "Shift F7"},
        MoveCase{"pgdn_at_45_shows_last_page", List::Function, Then(Repeat(DOWN, 45), {PGDN}), 38, 16, "Alt F12"},
        MoveCase{"pgup_inside_goes_to_top_row", List::Function, Then(Repeat(DOWN, 14), {PGUP}), 5, 7, "F6"},
        MoveCase{"pgup_at_5_goes_to_0", List::Function, Then(Repeat(DOWN, 14), {PGUP, PGUP}), 0, 7, "F1"},
        MoveCase{"pgup_on_top_row_pages", List::Function, Then(Repeat(DOWN, 29), {PGUP, PGUP}), 11, 7, "F12"},
        MoveCase{"end_and_down_on_last", List::Function, {END, DOWN}, 38, 16, "Alt F12"},
        MoveCase{"home", List::Function, {END, HOME}, 0, 7, "F1"},
        MoveCase{"f1_does_nothing", List::Function, {DOWN, F1}, 0, 8, "F2"},
        MoveCase{"sub_start", List::Substitute, {}, 0, 7, "White Home"},
        MoveCase{"sub_end", List::Substitute, {END, DOWN}, 63, 16, "Alt F12"},
        MoveCase{"sub_pgdn_twice", List::Substitute, {PGDN, PGDN}, 9, 16, "Gray Right Arrow"},
        MoveCase{"sub_f1_does_nothing", List::Substitute, {F1}, 0, 7, "White Home"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BeepCase {
    const char* name;
    List list;
    uint16_t key;
    friend void PrintTo(const BeepCase& c, std::ostream* os) { *os << c.name; }
};

class Beeps : public ::testing::TestWithParam<BeepCase> {};

// Keys the list does not know beep once and change nothing; with the enhanced
// keyboard functions the grey Home and End and the keypad Enter are such keys.
TEST_P(Beeps, OnceAndChangeNothing) {
    EditorSession s;
    EnterList(s, GetParam().list);
    s.Press({DOWN});
    const auto before = s.Machine().ScreenText();
    s.Press({GetParam().key});
    ASSERT_TRUE(s.Waiting());
    EXPECT_EQ(s.Beeps(), 1u);
    EXPECT_EQ(s.Machine().ScreenText(), before);
    EXPECT_EQ(Shown(s, GetParam().list).highlightRow, 8);
}

INSTANTIATE_TEST_SUITE_P(Keys, Beeps,
                         ::testing::Values(BeepCase{"f10_in_substitutes", List::Substitute, F10},
                                           BeepCase{"keypad_enter", List::Function, KEYPAD_ENTER},
                                           BeepCase{"grey_home", List::Function, GREY_HOME},
                                           BeepCase{"grey_end", List::Substitute, GREY_END},
                                           BeepCase{"letter", List::Function, 0x1E61}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar moves by redrawing the two rows concerned: the name of the row it
// leaves, the name and value of the row it reaches. Counted in cells stored.
TEST(KeyList, AMoveInsideTheWindowStoresOnlyTheTwoRows) {
    EditorSession s;
    EnterList(s, List::Function);
    const uint64_t before = s.Machine().VideoStores();
    s.Press({DOWN});
    const uint64_t stores = s.Machine().VideoStores() - before;
    EXPECT_GT(stores, 0u);
    EXPECT_LE(stores, 2u * 49u) << "more than two window rows rewritten";
}

// Monochrome: every list cell comes from the monochrome palette, the bar is
// its box entry with the halves exchanged.
TEST(KeyList, MonochromeDisplayDrawsWithTheMonochromePalette) {
    EditorSession s(*pcsim::Profile::Named("mda"));
    s.Start(" MONO.KEY");
    s.Press({ENTER});
    EXPECT_EQ(s.RunAttr(2, 3, 71), 0x07);   // frame
    EXPECT_EQ(s.RunAttr(7, 11, 20), 0x70);  // the bar
    EXPECT_EQ(s.RunAttr(8, 11, 49), 0x07);
    EXPECT_EQ(s.RunAttr(21, 5, 5), 0x0F);  // "Enter"
    EXPECT_EQ(s.Attr(7, 61), 0x00);        // inner shadow
    EXPECT_EQ(s.Attr(3, 74), 0x07);        // outer shadow
    EXPECT_EQ(s.Attr(23, 3), 0x70);
    EXPECT_EQ(s.Attr(0, 0), 0x70);  // background
}

}  // namespace
}  // namespace editor_test
