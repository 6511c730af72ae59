// Clips made by the tests themselves with GStreamer's test sources, and the colours of the
// test pattern they show.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

enum class ClipKind {
    Mjpeg,            // Motion-JPEG video
    MjpegWithSound,   // Motion-JPEG video and 16-bit PCM sound
    RawBgr,           // uncompressed 24-bit video
    SoundOnly,        // PCM sound, no video stream
    NoFrames,         // a video stream without a single frame
};

struct ClipSpec {
    ClipKind kind = ClipKind::Mjpeg;
    int width = 64;
    int height = 48;
    int frames = 10;
    int fps = 30;
};

// Writes the clip to path (any characters); false when GStreamer could not make it.
bool MakeClip(const QString& path, const ClipSpec& spec);

// Replaces every "MJPG" code in the file's headers by "QQQQ": a codec nobody has.
bool CorruptCodec(const QString& path);

struct Bgr {
    int b, g, r;
};

// The colour of the SMPTE pattern of videotestsrc at (x, y), top-down, for a frame of
// width x height: the seven bars of the upper two thirds and the strip below them.
Bgr SmpteColour(int x, int y, int width, int height);
// Whether (x, y) lies inside one bar at least margin pixels away from its edges (JPEG blurs
// and rings near edges), in the bars or the strip under them.
bool InsideSmpteBar(int x, int y, int width, int height, int margin);
