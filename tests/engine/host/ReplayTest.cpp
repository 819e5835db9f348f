/*
 * Checks the replay format, a text with one JSON object a line: an optional seed line first, then
 * events in time order. Replay::Parse reads it or refuses it with a message, Replay::Line writes
 * one event back, and ReplayCursor hands out the events as time passes. The cursor remembers its
 * place, so each Due call returns only events that earlier calls have not.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/host/Replay.h"

using namespace mirabelto;

TEST(Replay, ParsesEveryEventKindAndHandsThemOutAsTimePasses) {
    std::string error;
    auto r = Replay::Parse(R"({"seed":42,"dt":0.02}
# a comment, then a blank line

{"t":1.0,"press":"BtnOji"}
{"t":1.5,"down":[320,200]}
{"t":1.6,"up":[320,200]}
{"t":2,"tap":[10,20]}
{"t":3,"drag":[[100,500],[400,500]],"duration":0.5}
{"t":4,"pause":true}
{"t":4,"tilt":[0.5,-0.8,0]}
{"t":5,"key":"Right"}
{"t":60,"quit":true}
)",
                           &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(*r->seed, 42u);
    EXPECT_FLOAT_EQ(*r->dt, 0.02f);
    // The seed line, the comment and the blank line are not events. The rest keep their order:
    // press, down, up and tap are 0 to 3, so the drag is number 4.
    ASSERT_EQ(r->events.size(), 9u);
    EXPECT_EQ(r->events[0].name, "BtnOji");
    EXPECT_EQ(r->events[4].pos2, Vec2(400, 500));
    EXPECT_DOUBLE_EQ(r->events[4].duration, 0.5);
    ReplayCursor cursor(*r);
    EXPECT_TRUE(cursor.Due(0.99).empty());
    // The press at 1.0 and the down at 1.5 are due; the up at 1.6 has to wait.
    EXPECT_EQ(cursor.Due(1.55).size(), 2u);
    // An event is due at its very time: up, tap and drag come with both events at 4, which makes
    // five.
    EXPECT_EQ(cursor.Due(4.0).size(), 5u);
    EXPECT_FALSE(cursor.Finished());
    EXPECT_EQ(cursor.Due(100).size(), 2u);
    EXPECT_TRUE(cursor.Finished());
}

TEST(Replay, RecordedLinesParseBackToTheSameEvents) {
    ReplayEvent down;
    down.kind = ReplayEvent::Kind::Down;
    down.t = 1.25;
    // 1.25 and 100.5 have exact binary forms, so any difference after the round trip comes from
    // the writing or the reading.
    down.pos = {100.5f, 200};
    ReplayEvent key;
    key.kind = ReplayEvent::Kind::Key;
    key.t = 2;
    key.name = "Left";
    std::string error;
    // Line returns its text without a newline, so whoever writes a replay has to add one after
    // each event.
    auto r = Replay::Parse(Replay::Line(down) + "\n" + Replay::Line(key) + "\n", &error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->events.size(), 2u);
    EXPECT_EQ(r->events[0].kind, ReplayEvent::Kind::Down);
    EXPECT_DOUBLE_EQ(r->events[0].t, 1.25);
    EXPECT_EQ(r->events[0].pos, Vec2(100.5f, 200));
    EXPECT_EQ(r->events[1].name, "Left");
}

TEST(Replay, BadLinesAreRefusedWithTheLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"t\":1,\"press\":\"A\"}\nnot json", "line 2"},
        {"{\"press\":\"A\"}", "\"t\""},
        {"{\"t\":-1,\"key\":\"A\"}", "\"t\""},
        {"{\"t\":1,\"down\":[1]}", "\"down\""},
        {"{\"t\":1,\"drag\":[[1,2]]}", "\"drag\""},
        {"{\"t\":1,\"drag\":[[1,2],[3,4]],\"duration\":1e9}", "duration"},
        {"{\"t\":1,\"tilt\":[1,2]}", "\"tilt\""},
        {"{\"t\":1,\"jump\":true}", "no known event"},
        {"{\"t\":2,\"quit\":true}\n{\"t\":1,\"quit\":true}", "time order"},
        {"{\"t\":1,\"quit\":true}\n{\"seed\":3}", "seed line"},
        {"[1,2,3]", "JSON object"},
        // Each field has its type; a wrong one is refused, never thrown.
        {"{\"t\":1,\"drag\":[[1,2],[3,4]],\"duration\":\"slow\"}", "duration"},
        {"{\"t\":1,\"drag\":[[1,2],[3,4]],\"duration\":null}", "duration"},
        {"{\"t\":\"1\",\"quit\":true}", "\"t\""},
        {"{\"t\":1,\"press\":7}", "\"press\""},
        {"{\"t\":1,\"key\":[\"A\"]}", "\"key\""},
        {"{\"t\":1,\"pause\":1}", "\"pause\""},
        {"{\"t\":1,\"quit\":\"yes\"}", "\"quit\""},
        {"{\"t\":1,\"tap\":[\"1\",2]}", "\"tap\""},
        {"{\"seed\":\"3\"}", "\"seed\""},
        {"{\"seed\":3,\"dt\":\"0.02\"}", "\"dt\""},
        // Finite as a double is not enough: each number must be finite as the float it becomes.
        {"{\"t\":1,\"tilt\":[1e39,0,0]}", "\"tilt\""},
        {"{\"t\":1,\"tilt\":[0,-1e300,0]}", "\"tilt\""},
        {"{\"t\":1,\"down\":[1e39,0]}", "\"down\""},
        {"{\"t\":1,\"drag\":[[0,0],[0,4e38]]}", "\"drag\""},
        // A frame time that becomes 0 as a float would step for ever; one too long skips the game.
        {"{\"seed\":3,\"dt\":1e-300}", "\"dt\""},
        {"{\"seed\":3,\"dt\":0.0009}", "\"dt\""},
        {"{\"seed\":3,\"dt\":1.5}", "\"dt\""},
        {"{\"seed\":3,\"dt\":0}", "\"dt\""},
        {"{\"t\":1,\"key\":\"A\"}\n\n{\"t\":2,\"drag\":[[1,2],[3,4]],\"duration\":\"x\"}", "line 3"},
    };
    for (const auto& [text, needle] : cases) {
        std::string error;
        EXPECT_FALSE(Replay::Parse(text, &error)) << text;
        EXPECT_NE(error.find(needle), std::string::npos) << text << " -> " << error;
    }
}

TEST(Replay, FrameTimesAtTheBoundsAreAccepted) {
    // JSON reads 1 as an integer and 1.0 as a floating-point number, and a frame time may be
    // either. 0.001 and 1 are accepted, while 0.0009 and 1.5 are refused above.
    for (const char* dt : {"0.001", "1", "1.0", "0.016666666666666666"}) {
        std::string error;
        const auto r = Replay::Parse(std::string("{\"seed\":3,\"dt\":") + dt + "}\n", &error);
        ASSERT_TRUE(r) << dt << ": " << error;
        EXPECT_GE(*r->dt, Replay::MinDt);
        EXPECT_LE(*r->dt, Replay::MaxDt);
    }
}

TEST(Replay, AFolderIsNotAnEmptyReplay) {
    std::string error;
    // temp_directory_path gives a folder that exists, so Load fails because of what the path is
    // and not because nothing is there.
    EXPECT_FALSE(Replay::Load(std::filesystem::temp_directory_path().string(), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}
