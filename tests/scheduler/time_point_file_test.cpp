// The time-point file: its bytes, what it reads from lines written by others, and when
// the task writes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/files.h"
#include "scheduler/memory_scheduler_view.h"
#include "scheduler/scheduled_start.h"
#include "scheduler_test_support.h"

namespace {

// Each entry is written as text||offset||真 or 假 ending in CR LF and encoded as GBK. An empty text
// keeps both separators, and the bytes read back as the same list.
TEST(TimePointFile, WritesTheLinesByteForByte) {
    TestFolder folder;
    const std::string path = folder.File("时间点.计划任务");
    const TimePointList entries = {{"08:30:00", 0, true}, {"9:00:00", -3, false}, {"", 7, true}};
    ASSERT_TRUE(WriteTimePointFile(path, entries));
    EXPECT_EQ(platform::ReadWholeFile(path),
              Gbk("08:30:00||0||真\r\n9:00:00||-3||假\r\n||7||真\r\n"));
    EXPECT_EQ(ReadTimePointFile(path), entries);
    // An empty list still leaves a file, only an empty one: the folder count below proves it
    // exists.
    ASSERT_TRUE(WriteTimePointFile(path, {}));
    EXPECT_EQ(platform::ReadWholeFile(path), "");
    // Nothing but the file is left in the folder: no temporary of any name.
    std::size_t files = 0;
    // Counts every entry in the file's folder, so a temporary left behind by either write would
    // make this more than one.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(Utf8(path)).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

// Base is the list as loaded, mine the window's list now, theirs the file now. The merge applies
// mine's changes against base onto theirs, keeping theirs' order and appending mine's additions.
TEST(TimePointFile, MergePutsOneWritersChangesOntoTheFile) {
    const TimePoint a{"01:00:00", 0, true}, b{"02:00:00", 0, true}, c{"03:00:00", 0, true};
    const TimePoint bOff{"02:00:00", 0, false}, d{"04:00:00", 0, true}, e{"05:00:00", 0, true};
    const struct {
        const char* name;
        TimePointList base, mine, theirs, merged;
    } cases[] = {
        {"unchanged mine keeps theirs' additions", {a, b}, {a, b}, {a, b, c}, {a, b, c}},
        {"an addition joins theirs", {a}, {a, d}, {a, c}, {a, c, d}},
        {"the same addition is not doubled", {a}, {a, d}, {a, d}, {a, d}},
        {"a removal leaves theirs", {a, b}, {a}, {a, b, c}, {a, c}},
        {"a tick change keeps its place", {a, b, c}, {a, bOff, c}, {a, b, c, e}, {a, bOff, c, e}},
        {"an edit of an entry theirs removed is added", {a, b}, {a, d}, {a}, {a, d}},
        {"a removal theirs made too", {a, b}, {a}, {a}, {a}},
        {"clear all keeps theirs' new ones", {a, b}, {}, {a, b, e}, {e}},
        {"a copy of an entry counts", {a, a}, {a}, {a, a, c}, {a, c}},
        {"into a missing file", {}, {a}, {}, {a}},
    };
    // Entries are matched as whole values and counted one by one. In the copy case mine drops one
    // of base's two a's, so one a leaves theirs' {a, a, c}, giving {a, c}.
    for (const auto& t : cases)
        EXPECT_EQ(MergeTimePoints(t.base, t.mine, t.theirs), t.merged) << t.name;
}

// qingluan-cli schedule add while the window is open: the window's exit save keeps the
// added point, with or without changes of its own, and shows what it wrote.
TEST(TimePointFile, TheWindowsSaveKeepsPointsAddedMeanwhile) {
    for (const bool windowChanges : {false, true}) {
        TestFolder folder;
        const std::string path = folder.File("时间点.计划任务");
        ASSERT_TRUE(WriteTimePointFile(path, {{"08:00:00", 0, true}}));
        MemorySchedulerView view;
        ScheduledStart start(view, path, {[] { return false; }, [] {}});
        // Created loads the file into the view, and the close below merges against what it loaded.
        start.Created();
        // The command line's add: read, append, write.
        TimePointList fromCli = ReadTimePointFile(path);
        fromCli.push_back({"21:00:00", 0, true});
        ASSERT_TRUE(WriteTimePointFile(path, fromCli));
        if (windowChanges) view.entries[0].ticked = false;
        // CloseAsked runs the exit save, which merges the window's list onto the file the command
        // line rewrote.
        EXPECT_FALSE(start.CloseAsked());
        const TimePointList expected = {{"08:00:00", 0, !windowChanges}, {"21:00:00", 0, true}};
        EXPECT_EQ(ReadTimePointFile(path), expected) << windowChanges;
        const TimePointList unchanged = {{"08:00:00", 0, true}};
        // Without changes of its own the window keeps the list it loaded. With changes it shows
        // the merged list it wrote.
        EXPECT_EQ(view.entries, windowChanges ? expected : unchanged);
    }
}

// A missing offset reads as 0 and a missing tick as ticked. A non-numeric offset reads as 0, and
// fields after the third are ignored. Blank lines are skipped, and a bare LF also ends a line.
TEST(TimePointFile, ReadsShortAndOddLines) {
    const struct {
        const char* bytes;  // UTF-8, converted to GBK
        TimePointList entries;
    } cases[] = {
        {"08:30:00\r\n", {{"08:30:00", 0, true}}},
        {"08:30:00||12\r\n", {{"08:30:00", 12, true}}},
        {"08:30:00||x||假\r\n", {{"08:30:00", 0, false}}},
        {"08:30:00||1||否\r\n", {{"08:30:00", 1, true}}},  // only 假 unticks
        {"08:30:00||1||假||more\r\n", {{"08:30:00", 1, true}}},
        {"\r\n\r\n08:30:00||0||真", {{"08:30:00", 0, true}}},  // blank lines, no last CR LF
        {"08:30:00||0||假\n09:00:00||0||真\n", {{"08:30:00", 0, false}, {"09:00:00", 0, true}}},
        {"||||假\r\n", {{"", 0, false}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TimePointList expected = c.entries;
        // The parser keeps texts as bytes, so the expected texts are converted to GBK like the
        // input.
        for (auto& entry : expected) entry.text = Gbk(entry.text);
        EXPECT_EQ(ParseTimePoints(Gbk(c.bytes)), expected) << c.bytes;
    }
}

TEST(TimePointFile, MissingFileGivesAnEmptyListAndStartingTheTaskWritesIt) {
    TestFolder folder;
    const std::string path = folder.File("时间点.计划任务");
    MemorySchedulerView view;
    view.entries = {{"stale", 0, true}};
    ScheduledStart start(view, path, {[] { return false; }, [] {}});
    start.Created();
    // A missing file replaces the stale entries with an empty list rather than leaving them.
    EXPECT_TRUE(view.entries.empty());
    EXPECT_FALSE(platform::FileExists(path));
    // True means nothing is left unsaved. A list equal to the one loaded is not written, so still
    // no file is made.
    EXPECT_TRUE(start.SaveIfChanged());  // nothing changed: still no file
    EXPECT_FALSE(platform::FileExists(path));

    view.timeText = "8:30:00";
    start.AddClicked();
    // Starting the task writes the list even though no save was asked for.
    start.StartTask();
    EXPECT_EQ(platform::ReadWholeFile(path), Gbk("8:30:00||0||真\r\n"));
    view.entries[0].ticked = false;
    EXPECT_TRUE(start.SaveIfChanged());
    EXPECT_EQ(platform::ReadWholeFile(path), Gbk("8:30:00||0||假\r\n"));
}

TEST(TimePointFile, AFailedWriteIsShownAndNotTakenAsSaved) {
    TestFolder folder;
    MemorySchedulerView view;
    view.entries = {{"08:30:00", 0, true}};
    ScheduledStart start(view, folder.File("missing/时间点.计划任务"),
                         {[] { return false; }, [] {}});
    // The folder in the path does not exist, so the write fails and exactly one message reports
    // it.
    EXPECT_FALSE(start.SaveTimePoints());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(Utf8(view.messages[0]).rfind("时间点文件保存失败：", 0), 0u);
    // Not taken as saved: the exit save tries again.
    EXPECT_FALSE(start.SaveIfChanged());
}

TEST(SchedulerButtons, EditTheListAsTheWindowDoes) {
    TestFolder folder;
    MemorySchedulerView view;
    ScheduledStart start(view, folder.File("时间点.计划任务"), {[] { return false; }, [] {}});
    for (const char* text : {"01:00:00", "02:00:00", "03:00:00"}) {
        view.timeText = text;
        start.AddClicked();
    }
    view.selected = 1;
    // Selecting a row copies its time into the text box, and Modify then replaces that row's text.
    start.SelectionChanged();
    EXPECT_EQ(view.timeText, "02:00:00");
    view.timeText = "2:30:00";
    start.ModifyClicked();
    EXPECT_EQ(view.entries[1], (TimePoint{"2:30:00", 0, true}));

    // Deleting keeps the position, or the last row when the last one went.
    start.DeleteClicked();
    // Deleting row 1 of three keeps the selection at 1, which now holds the former third row.
    EXPECT_EQ(view.selected, 1);
    EXPECT_EQ(view.timeText, "03:00:00");
    start.DeleteClicked();
    // When the deleted row was the last one, the selection moves to the new last row.
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(view.timeText, "01:00:00");
    start.DeleteClicked();
    EXPECT_EQ(view.selected, -1);
    EXPECT_TRUE(view.entries.empty());
    // With the selection at -1, Delete and Modify change nothing.
    start.DeleteClicked();  // nothing selected: nothing happens
    start.ModifyClicked();

    view.entries = {{"01:00:00", 0, true}};
    // The first confirmation is answered no, so the list stays; the second is answered yes.
    view.answers = {false, true};
    start.ClearClicked();
    EXPECT_EQ(view.entries.size(), 1u);
    start.ClearClicked();
    EXPECT_TRUE(view.entries.empty());
    EXPECT_EQ(Utf8(view.messages.at(0)), "确定要全部删除时间点吗？");

    FakeClock clock;
    clock.Set("2026-06-01 07:05:09");
    // The fake clock's time of day is put into the text box as HH:MM:SS.
    start.ReadNowClicked();
    EXPECT_EQ(view.timeText, "07:05:09");
    start.UsageClicked();
    EXPECT_EQ(Utf8(view.messages.back()).find("计划任务：添加时间点并打勾"), 0u);
}

}  // namespace
