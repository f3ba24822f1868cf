// A small project for the timeline tests: a document holding the objects
// layer's objects and markers, with helpers to add objects, sounds, frames,
// cursor points, flags and actions, and to write WAVE files beside it.
#pragma once

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/s_action.h"
#include "objects/s_sound_a.h"
#include "support/temp_dir.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// Builds a document in memory whose time runs from start to start + length, and gives it a
// temporary folder. The add helpers append to the lists that belong to the document and return raw
// pointers; the lists keep ownership, so a pointer is good only while its element stays in its
// list. The file helpers write into that same folder: writeTone makes the samples, writeWave puts
// a header before them, and writeBytes stores the result.
struct TimelineProject {
    TimelineProject(uint32_t start = 1000, uint32_t length = 60000)
    {
        kv::installProjectObjects();
        doc = std::make_unique<kv::glimpser>();
        doc->start_time = start;
        // The end is an absolute time, not a length: the defaults give 1000 to 61000.
        doc->end_time = start + length;
        doc->folder = dir.path().string();
    }

    kv::ShapList& shapes() { return kv::projectObjectsOf(*doc)->Shapes(); }
    std::vector<std::unique_ptr<kv::SAction>>& markers() { return kv::projectObjectsOf(*doc)->Markers(); }

    // Adds an object below the ones added before (so the first added is the top layer).
    kv::Shap* addObject(uint8_t type, int32_t start, int32_t end, int32_t scene = kv::SCENE_MOVIE)
    {
        auto object = std::make_unique<kv::Shap>(start, end);
        object->type = type;
        object->scene = scene;
        object->x1 = 10, object->y1 = 20, object->x2 = 110, object->y2 = 70;
        // Taken before the move, which leaves the unique_ptr null.
        kv::Shap* raw = object.get();
        shapes().AddLast(std::move(object));
        return raw;
    }

    kv::SSoundA* addSound(const std::string& file, int32_t start)
    {
        // The span is a fixed 1000, whatever the length of the file.
        auto sound = std::make_unique<kv::SSoundA>(start, start + 1000);
        sound->fileName = file;
        kv::SSoundA* raw = sound.get();
        shapes().AddLast(std::move(sound));
        return raw;
    }

    kv::SAction* addMarker(uint8_t kind, int32_t time, const std::string& label = {})
    {
        auto m = std::make_unique<kv::SAction>();
        m->kind = kind;
        m->time = time;
        m->label = label;
        // Labels get an event too, because ReplaceEditedAction drops a marker that has none.
        auto play = std::make_unique<kv::SEvent>();
        m->events.push_back(std::move(play));
        // Appended without sorting, so a test that needs time order must add its markers in that
        // order.
        markers().push_back(std::move(m));
        return markers().back().get();
    }

    // A 16-bit mono PCM file of a sine tone (amplitude 0 gives silence).
    void writeTone(const std::string& file, int rate, double seconds, int amplitude, double hz = 440)
    {
        const int frames = int(rate * seconds);
        std::vector<uint8_t> data;
        for (int i = 0; i < frames; ++i) {
            const int16_t v = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
            data.push_back(uint8_t(v & 0xFF));
            // Low byte first, as WAVE wants it: -2 is stored as FE FF.
            data.push_back(uint8_t(uint16_t(v) >> 8));
        }
        writeWave(file, rate, 1, 16, data);
    }

    // Channels and bits only fill the header; the data is written as it stands and must already
    // have that form.
    void writeWave(
        const std::string& file, int rate, int channels, int bits, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> b;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        tag("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
        u32(uint32_t(36 + data.size()));
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(1);
        u16(uint16_t(channels));
        u32(uint32_t(rate));
        // Bytes per second: 22050 Hz, mono, 16 bits gives 44100.
        u32(uint32_t(rate * channels * bits / 8));
        u16(uint16_t(channels * bits / 8));
        u16(uint16_t(bits));
        tag("data");
        u32(uint32_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        writeBytes(file, b);
    }

    void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(dir / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Declared before the document, so it exists when the constructor asks for its path and
    // outlives the document.
    TempDir dir;
    std::unique_ptr<kv::glimpser> doc;
};

} // namespace kvtest
