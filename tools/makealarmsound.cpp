// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the alarm's sound: two short beeps (880 Hz then 660 Hz, 0.15 s each with a soft
// edge), 16-bit mono PCM at 22 050 Hz, as a WAV file. Its output is committed as
// resources/sounds/alarm.wav; run it again after changing the sound:
//   makealarmsound resources/sounds/alarm.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xFF);
}

void put16(std::vector<unsigned char> &out, std::uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: makealarmsound FILE.wav\n", stderr);
        return 2;
    }
    constexpr int rate = 22050;
    constexpr double beep = 0.15, gap = 0.05, edge = 0.01;
    const double tones[] = {880.0, 660.0};
    std::vector<std::int16_t> samples;
    for (double f : tones) {
        const int n = int(beep * rate);
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / rate;
            const double ramp = std::fmin(1.0, std::fmin(t, beep - t) / edge);
            samples.push_back(std::int16_t(std::lround(12000.0 * ramp * std::sin(2 * M_PI * f * t))));
        }
        samples.insert(samples.end(), std::size_t(gap * rate), 0);
    }
    std::vector<unsigned char> out{'R', 'I', 'F', 'F'};
    const std::uint32_t data = std::uint32_t(samples.size() * 2);
    put32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data);
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));
    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
