// The text of a camera's settings, as kensa-cli line --camera takes it.
#include <gtest/gtest.h>

#include "camera/CameraSource.h"

namespace kensa {
namespace {

// A bare device name takes the defaults: free run, no frame rate and a queue of 4; empty text
// gives an empty device rather than an error.
TEST(CameraSettingsText, DeviceAlone) {
    const CameraSettings settings = ParseCameraSettings("Fake_1");
    EXPECT_EQ(settings.device, "Fake_1");
    EXPECT_EQ(settings.trigger, TriggerMode::FreeRun);
    EXPECT_FALSE(settings.frameRate);
    EXPECT_EQ(settings.queueDepth, 4u);
    EXPECT_EQ(ParseCameraSettings("").device, "");
}

// Keys follow '?' and are joined by '&'; a trigger naming a line picks Hardware and keeps the
// line, and resend=never turns packet resend off.
TEST(CameraSettingsText, EveryKey) {
    const CameraSettings settings =
        ParseCameraSettings("192.168.3.10?trigger=Line1&rate=12.5&queue=8&format=BayerRG8&resend=never");
    EXPECT_EQ(settings.device, "192.168.3.10");
    EXPECT_EQ(settings.trigger, TriggerMode::Hardware);
    EXPECT_EQ(settings.line, "Line1");
    EXPECT_EQ(settings.frameRate, 12.5);
    EXPECT_EQ(settings.queueDepth, 8u);
    EXPECT_EQ(settings.pixelFormat, "BayerRG8");
    EXPECT_EQ(settings.packetResend, false);
    EXPECT_FALSE(settings.region);
    // A region reads WxH+X+Y into {x, y, width, height}: 640x480+16+8 gives {16, 8, 640, 480}, and
    // without offsets both are 0.
    EXPECT_EQ(ParseCameraSettings("c?region=640x480+16+8").region, (CameraRegion{16, 8, 640, 480}));
    EXPECT_EQ(ParseCameraSettings("c?region=640x480").region, (CameraRegion{0, 0, 640, 480}));

    const CameraSettings first = ParseCameraSettings("?trigger=software");
    EXPECT_EQ(first.device, "");
    EXPECT_EQ(first.trigger, TriggerMode::Software);
    EXPECT_EQ(ParseCameraSettings("x?trigger=free").trigger, TriggerMode::FreeRun);
}

// Each text here is already in the form the writer produces: keys in the order trigger, rate,
// queue, format, region, resend, defaults left out, and zero offsets left off a region.
TEST(CameraSettingsText, ReadsBackWhatItWrites) {
    for (const char* text : {"Fake_1", "Fake_1?trigger=software", "?rate=20&queue=2",
                             "cam?trigger=Line0&rate=0.1&queue=16&format=Mono8&region=64x32+8+2&resend=always",
                             "Fake_1?region=2048x2048"}) {
        const CameraSettings settings = ParseCameraSettings(text);
        EXPECT_EQ(CameraSettingsText(settings), text);
    }
}

// Covered here: an empty query, a key with no or an empty value, a negative, non-finite or
// suffixed rate, a zero or fractional queue, an unknown value or key, a repeated key, an empty
// pair, a zero-sized region and an incomplete offset.
TEST(CameraSettingsText, RefusesWhatItCannotRead) {
    for (const char* text : {"Fake_1?", "Fake_1?rate", "Fake_1?rate=", "Fake_1?rate=-3", "Fake_1?rate=20fps",
                             "Fake_1?rate=inf", "Fake_1?queue=0", "Fake_1?queue=2.5", "Fake_1?resend=maybe",
                             "Fake_1?colour=red", "Fake_1?rate=1&rate=2", "Fake_1?rate=1&&queue=2", "Fake_1?=3",
                             "Fake_1?region=0x5", "Fake_1?region=5x", "Fake_1?region=4x4+1", "Fake_1?region=4x4+1+-2",
                             "Fake_1?region=4x4+1+2+"}) {
        try {
            ParseCameraSettings(text);
            ADD_FAILURE() << "read: " << text;
        } catch (const Error& error) {
            // Every refusal must quote the whole text it was given.
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace kensa
