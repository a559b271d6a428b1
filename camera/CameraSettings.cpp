// The text of a camera's settings ("Fake_1?trigger=software&rate=20"): see CameraSource.h.
#include <charconv>
#include <cmath>
#include <set>

#include "camera/CameraSource.h"

namespace kensa {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

Error Unreadable(std::string_view text, const std::string& why) {
    return Error("camera settings \"" + std::string(text) + "\": " + why);
}

// WxH or WxH+X+Y.
CameraRegion ReadRegion(std::string_view text, std::string_view value) {
    CameraRegion region;
    const char* at = value.data();
    const char* const end = value.data() + value.size();
    const auto number = [&](int& out, int least) {
        const auto [next, ec] = std::from_chars(at, end, out);
        const bool read = ec == std::errc() && next != at && out >= least;
        at = next;
        return read;
    };
    const auto expect = [&](char c) { return at != end && *at++ == c; };
    bool read = number(region.width, 1) && expect('x') && number(region.height, 1);
    if (read && at != end) read = expect('+') && number(region.x, 0) && expect('+') && number(region.y, 0);
    if (!read || at != end)
        throw Unreadable(text, "region \"" + std::string(value) + "\" is not WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y");
    return region;
}

}  // namespace

CameraSettings ParseCameraSettings(std::string_view text) {
    CameraSettings settings;
    const size_t question = text.find('?');
    settings.device = std::string(Trimmed(text.substr(0, question)));
    if (question == std::string_view::npos) return settings;

    std::set<std::string, std::less<>> seen;
    std::string_view rest = text.substr(question + 1);
    while (true) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos || equals == 0)
            throw Unreadable(text, "\"" + std::string(pair) + "\" is not key=value");
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(equals + 1);
        if (value.empty()) throw Unreadable(text, std::string(key) + " has no value");
        if (!seen.insert(std::string(key)).second) throw Unreadable(text, std::string(key) + " is given twice");

        if (key == "trigger") {
            if (value == "free") {
                settings.trigger = TriggerMode::FreeRun;
            } else if (value == "software") {
                settings.trigger = TriggerMode::Software;
            } else {
                settings.trigger = TriggerMode::Hardware;
                settings.line = std::string(value);
            }
        } else if (key == "rate") {
            double rate = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rate);
            if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(rate) || rate <= 0)
                throw Unreadable(text, "rate \"" + std::string(value) + "\" is not a positive number of frames per second");
            settings.frameRate = rate;
        } else if (key == "queue") {
            size_t depth = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), depth);
            if (ec != std::errc() || end != value.data() + value.size() || depth < 1 || depth > 100000)
                throw Unreadable(text, "queue \"" + std::string(value) + "\" is not a number of pictures from 1 to 100000");
            settings.queueDepth = depth;
        } else if (key == "format") {
            settings.pixelFormat = std::string(value);
        } else if (key == "region") {
            settings.region = ReadRegion(text, value);
        } else if (key == "resend") {
            if (value != "always" && value != "never")
                throw Unreadable(text, "resend is always or never, not \"" + std::string(value) + "\"");
            settings.packetResend = value == "always";
        } else {
            throw Unreadable(text, "unknown setting \"" + std::string(key) +
                                       "\" (trigger, rate, queue, format, region and resend are known)");
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return settings;
}

std::string CameraSettingsText(const CameraSettings& settings) {
    std::string pairs;
    const auto add = [&](const std::string& key, const std::string& value) {
        pairs += (pairs.empty() ? "" : "&") + key + "=" + value;
    };
    if (settings.trigger == TriggerMode::Software) add("trigger", "software");
    if (settings.trigger == TriggerMode::Hardware) add("trigger", settings.line);
    if (settings.frameRate) {
        char rate[32];
        const auto [end, ec] = std::to_chars(rate, rate + sizeof rate, *settings.frameRate);
        add("rate", ec == std::errc() ? std::string(rate, end) : std::to_string(*settings.frameRate));
    }
    if (settings.queueDepth != CameraSettings{}.queueDepth) add("queue", std::to_string(settings.queueDepth));
    if (!settings.pixelFormat.empty()) add("format", settings.pixelFormat);
    if (settings.region) {
        const CameraRegion& r = *settings.region;
        std::string region = std::to_string(r.width) + "x" + std::to_string(r.height);
        if (r.x != 0 || r.y != 0) region += "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
        add("region", region);
    }
    if (settings.packetResend) add("resend", *settings.packetResend ? "always" : "never");
    return pairs.empty() ? settings.device : settings.device + "?" + pairs;
}

}  // namespace kensa
