/*
 * Checks how JSON text becomes a SoundDescription and what happens to text that is wrong. Most
 * tests pass text held in memory through Parse. A value out of range or an unknown field only adds
 * a line to the caller's notices, while a wrong type, an unknown wave or too many layers or notes
 * throws a DataError that carries the file and the place. The last test starts from a file on disk
 * instead and expects the notice in the log.
 */
#include "engine/audio/SfxSynth.h"
#include "engine/audio/SoundDescriptionParser.h"
#include "engine/audio/SoundLoader.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// The fixed label is what the tests look for later, in the text of a notice and in
// DataError::file().
SoundDescription Parse(const std::string& text, std::vector<std::string>& notices) {
    return ParseSoundDescriptionText(text, "sounds/test.json", notices);
}

TEST(SoundDescriptionParser, ReadsFieldsAndLayerDefaults) {
    std::vector<std::string> notices;
    const SoundDescription d = Parse(R"({"wave": "saw", "volume": 0.3, "loop": true,
        "layers": [{"frequency": 220}, {"wave": "noise", "delay": 0.1, "notes": [0, 7], "seed": 4000000000, "retrigger": true}]})",
                                     notices);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(d.loop);
    ASSERT_EQ(d.layers.size(), 2u);
    // The first layer names no wave and takes the top level's saw; the second one's own noise wins
    // over it.
    EXPECT_EQ(d.layers[0].wave, SfxWave::Saw);
    EXPECT_FLOAT_EQ(d.layers[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(d.layers[0].frequency, 220.0f);
    EXPECT_EQ(d.layers[1].wave, SfxWave::Noise);
    EXPECT_FLOAT_EQ(d.layers[1].volume, 0.3f);  // inherited from the top level
    EXPECT_FLOAT_EQ(d.layers[1].delay, 0.1f);
    EXPECT_EQ(d.layers[1].notes, (std::vector<float>{0, 7}));
    // Above 2147483647, so the seed would not survive a trip through a signed 32-bit integer.
    EXPECT_EQ(d.layers[1].seed, 4000000000u);
    EXPECT_FALSE(d.layers[0].retrigger);
    EXPECT_TRUE(d.layers[1].retrigger);
}

TEST(SoundDescriptionParser, ClampsOutOfRangeValuesWithOneNoticeEach) {
    struct Case {
        const char* text;
        const char* field;
        // A pointer to member lets one loop check a different field in each row.
        float SfxParams::*member;
        float expected;
    };
    const Case cases[] = {
        {R"({"frequency": 90000})", "frequency", &SfxParams::frequency, 8000.0f},
        {R"({"volume": -2})", "volume", &SfxParams::volume, 0.0f},
        {R"({"duty": 1.5})", "duty", &SfxParams::duty, 0.95f},
        {R"({"decay": 60})", "decay", &SfxParams::decay, 5.0f},
        {R"({"layers": [{"slide": -99}]})", "layers[0].slide", &SfxParams::slide, -40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> notices;
        const SoundDescription d = Parse(c.text, notices);
        // The first four texts have no layers array, yet layer 0 is there to read: top-level
        // fields alone make a sound of one layer.
        EXPECT_FLOAT_EQ(d.layers[0].*(c.member), c.expected);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("sounds/test.json"), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.field), std::string::npos) << notices[0];
        // A notice has to stay on one line.
        EXPECT_EQ(notices[0].find('\n'), std::string::npos);
    }
}

TEST(SoundDescriptionParser, UnknownFieldIsANoticeNotAnError) {
    std::vector<std::string> notices;
    // Parse must return normally here; an exception would fail the test.
    Parse(R"({"frequncy": 300})", notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("frequncy"), std::string::npos);
}

TEST(SoundDescriptionParser, BadFilesNameTheFileAndPlace) {
    struct Case {
        const char* text;
        const char* place;
    };
    // A place is the path to the faulty value, with indexes counted from zero: the "x" is the
    // second note of the first layer, so layers[0].notes[1]. When the document itself is not an
    // object there is no field to name and the place is empty.
    const Case cases[] = {
        {R"({"wave": "trumpet"})", "wave"},
        {R"({"frequency": "high"})", "frequency"},
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"notes": [0, "x"]}]})", "layers[0].notes[1]"},
        {R"({"loop": 1})", "loop"},
        {R"({"layers": [{}, {"retrigger": "yes"}]})", "layers[1].retrigger"},
        {"[1, 2]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> notices;
        // Returning at all is the failure. An exception of another type is not caught here and
        // fails the test too.
        try {
            Parse(c.text, notices);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "sounds/test.json");
            EXPECT_EQ(e.place(), c.place);
        }
    }
    std::vector<std::string> notices;
    try {
        Parse("{\n  \"wave\": \"sine\",\n  oops\n}", notices);
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.line(), 3);
    }
}

// Each layer costs synthesis time: the number of layers and notes is bounded, and so is the whole sound.
TEST(SoundDescriptionParser, LayerAndNoteCountsAreBounded) {
    // The four times stand at the top level, so every empty layer inherits them and lasts 5 + 5 +
    // 5 + 5 = 20 seconds. For n = 2 the array reads [{}, {}].
    const auto layers = [](size_t n) {
        std::string s = R"({"delay": 5, "attack": 5, "sustain": 5, "decay": 5, "layers": [)";
        for (size_t i = 0; i < n; ++i) s += i ? ", {}" : "{}";
        return s + "]}";
    };
    // For n = 3 this gives {"notes": [1, 1, 1]}.
    const auto notes = [](size_t n) {
        std::string s = R"({"notes": [)";
        for (size_t i = 0; i < n; ++i) s += i ? ", 1" : "1";
        return s + "]}";
    };
    std::vector<std::string> notices;
    const SoundDescription longest = Parse(layers(kMaxSfxLayers), notices);
    EXPECT_EQ(longest.layers.size(), kMaxSfxLayers);
    // Layers sound together rather than one after another, so the longest allowed times give 20
    // seconds however many layers there are.
    EXPECT_LE(SynthesizedLength(longest), size_t(20 * AudioClip::kSampleRate));
    EXPECT_EQ(Parse(notes(kMaxSfxNotes), notices).layers[0].notes.size(), kMaxSfxNotes);

    struct Case {
        std::string text;
        const char* place;
    };
    // The limits themselves were accepted above, so one more is the smallest count to refuse. The
    // last row puts the whole notes object in as the second layer, which moves the place to
    // layers[1].notes.
    const Case cases[] = {
        {layers(kMaxSfxLayers + 1), "layers"},
        {layers(2710), "layers"},
        {notes(kMaxSfxNotes + 1), "notes"},
        {R"({"layers": [{}, )" + notes(kMaxSfxNotes + 1) + "]}", "layers[1].notes"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.text, notices);
            // Cut short, as the row with 2710 layers would flood the test output.
            ADD_FAILURE() << "accepted " << c.text.substr(0, 80);
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "sounds/test.json");
            EXPECT_EQ(e.place(), c.place) << e.what();
        }
    }
}

TEST(SoundLoader, LogsNoticesAndFailsOnMissingFile) {
    const auto dir = std::filesystem::temp_directory_path() / "rookmarch_audio_loader";
    std::filesystem::create_directories(dir);
    const auto path = dir / "loud.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(path) << R"({"volume": 3, "sustain": 0.05, "decay": 0})";

    LogCapture capture;
    // The first argument says where to read, the second is the name the clip and its messages
    // carry. Volume 3 is out of range, which costs a notice but still gives a clip.
    const AudioClipPtr clip = LoadSoundClip(path.string(), "sounds/loud.json");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "sounds/loud.json");
    EXPECT_EQ(capture.Count("sounds/loud.json: volume"), 1);
    EXPECT_THROW(LoadSoundClip((dir / "missing.json").string(), "sounds/missing.json"), DataError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
