// The save state through the window's commands, as the window tells them to
// the clean point: each sequence of commands with the state (and the Save
// caption's colour) after each one.

#include "model/view/clean_point.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tavorin {
namespace {

enum class Command {
    Add,
    Edit,
    Delete,
    Import,
    Look, // an edit applied without changing anything: no step
    Undo,
    Redo,
    Save,
    Load, // the file read again
    LoadDroppingBlanks,
    Switch, // another country chosen: its list loaded, not yet the default
    SwitchDroppingBlanks,
    Decline, // "Нет" to the question whether to save
};

constexpr SaveState S = SaveState::Saved;
constexpr SaveState C = SaveState::Changed;
constexpr SaveState W = SaveState::Switched;

struct Step {
    Command command;
    SaveState after;
    bool red; // the Save caption
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
    *out << sequence.name;
}

// The window's side: an undo stack's index and size, and what it tells.
class Window {
public:
    void run(Command command) {
        switch (command) {
        case Command::Add:
        case Command::Edit:
        case Command::Delete:
        case Command::Import:
            point_.changed(); // the edits are made, then pushed as one step
            size_ = ++index_;
            point_.pushed(index_);
            break;
        case Command::Look:
            point_.changed();
            break;
        case Command::Undo:
            if (index_ > 0) {
                point_.changed();
                --index_;
            }
            point_.movedTo(index_);
            break;
        case Command::Redo:
            if (index_ < size_) {
                point_.changed();
                ++index_;
            }
            point_.movedTo(index_);
            break;
        case Command::Save:
            point_.saved();
            break;
        case Command::Load:
        case Command::LoadDroppingBlanks:
        case Command::Switch:
        case Command::SwitchDroppingBlanks:
            index_ = size_ = 0;
            point_.historyCleared();
            point_.loaded(command == Command::LoadDroppingBlanks ||
                          command == Command::SwitchDroppingBlanks);
            if (command == Command::Switch || command == Command::SwitchDroppingBlanks) {
                point_.countrySwitched();
            }
            break;
        case Command::Decline:
            point_.declined();
            break;
        }
    }
    const CleanPoint& point() const { return point_; }

private:
    CleanPoint point_;
    int index_ = 0;
    int size_ = 0;
};

class CleanPointTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(CleanPointTest, StateAfterEachCommand) {
    Window window;
    EXPECT_EQ(window.point().state(), S);
    int number = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("command " + std::to_string(++number));
        window.run(step.command);
        EXPECT_EQ(window.point().state(), step.after);
        EXPECT_EQ(!FileHoldsWhatIsShown(window.point().state()), step.red);
        EXPECT_EQ(window.point().dirty(), step.after == C);
    }
}

using enum Command;

INSTANTIATE_TEST_SUITE_P(
    Sequences, CleanPointTest,
    ::testing::Values(
        Sequence{"EachCommandIsOneStep",
                 {{Add, C, true},
                  {Edit, C, true},
                  {Delete, C, true},
                  {Import, C, true},
                  {Undo, C, true},
                  {Undo, C, true},
                  {Undo, C, true},
                  {Undo, S, false},
                  {Undo, S, false}, // nothing to undo
                  {Redo, C, true},
                  {Redo, C, true},
                  {Redo, C, true},
                  {Redo, C, true},
                  {Redo, C, true}}}, // nothing to redo
        Sequence{"UndoneBackToTheFile",
                 {{Delete, C, true}, {Delete, C, true}, {Undo, C, true}, {Undo, S, false}}},
        Sequence{"SaveKeepsTheHistory",
                 {{Delete, C, true},
                  {Save, S, false},
                  {Undo, C, true},
                  {Redo, S, false},
                  {Undo, C, true},
                  {Save, S, false},
                  {Redo, C, true},
                  {Undo, S, false},
                  {Save, S, false}}},
        Sequence{"ANewStepCutsOffTheSavedOne",
                 {{Add, C, true},
                  {Add, C, true},
                  {Save, S, false},
                  {Undo, C, true},
                  {Undo, C, true},
                  {Delete, C, true},
                  {Undo, C, true},
                  {Redo, C, true},
                  {Add, C, true}}}, // at the saved step's index, not that step
        Sequence{"CountrySwitchAfterADeclinedSave",
                 {{Delete, C, true},
                  {Decline, S, false},
                  {Switch, W, true},
                  {Undo, W, true}, // the history went with the old list
                  {Delete, C, true},
                  {Undo, W, true},
                  {Redo, C, true},
                  {Save, S, false},
                  {Undo, C, true},
                  {Redo, S, false}}},
        Sequence{"SwitchWithNothingUnsaved", {{Switch, W, true}, {Save, S, false}}},
        Sequence{"BlankLinesDropped",
                 {{LoadDroppingBlanks, C, true},
                  {Add, C, true},
                  {Undo, C, true}, // no step is what the file holds
                  {Redo, C, true},
                  {Save, S, false},
                  {Undo, C, true},
                  {Redo, S, false}}},
        Sequence{"SwitchToAListWithBlankLines",
                 {{SwitchDroppingBlanks, C, true}, {Add, C, true}, {Undo, C, true}}},
        Sequence{"ApplyThatChangesNothing",
                 {{Look, C, true}, {Delete, C, true}, {Undo, S, false}, {Redo, C, true}}},
        Sequence{"LoadStartsAfresh",
                 {{Add, C, true},
                  {Save, S, false},
                  {Add, C, true},
                  {Load, S, false},
                  {Undo, S, false},
                  {Add, C, true},
                  {Undo, S, false}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// Every edit is news, even to a list changed already; a state named again is not.
TEST(CleanPoint, ToldOnlyWhatIsNews) {
    CleanPoint point;
    EXPECT_FALSE(point.saved());
    EXPECT_TRUE(point.changed());
    EXPECT_TRUE(point.changed());
    EXPECT_FALSE(point.pushed(1));
    EXPECT_TRUE(point.saved());
    EXPECT_FALSE(point.movedTo(1)) << "no step moved";
    EXPECT_TRUE(point.countrySwitched());
    EXPECT_FALSE(point.countrySwitched());
    EXPECT_TRUE(point.loaded(true));
    EXPECT_TRUE(point.loaded(true)) << "blank lines dropped again are a change again";
    EXPECT_FALSE(point.countrySwitched()) << "the dropped lines are still unsaved";
    EXPECT_TRUE(point.declined());
}

TEST(CleanPointDeathTest, APushOutOfStepIsCaught) {
    if (!kChecksOn) {
        GTEST_SKIP() << "checked in development builds";
    }
    EXPECT_DEATH(
        {
            CleanPoint point;
            point.changed();
            point.pushed(2);
        },
        "a step is pushed after the current one");
}

} // namespace
} // namespace tavorin
