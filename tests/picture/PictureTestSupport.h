/*
 * Helpers shared by the picture tests: reading and writing whole files, parsing expected pixels
 * from a PPM, building bitmaps from a colour function, and giving a test its own folder on disk.
 * ReadPpm takes its bytes from ReadBytes and returns a Ppm whose pixels can be compared by
 * position with those of a Bitmap, while NoisyPicture goes through MakeBitmap. The functions are
 * inline so that several test sources can include the header in one program.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/Picture.h"

namespace kestrane::test {

inline std::filesystem::path FixturePath(const std::string& name) {
    return std::filesystem::path(KESTRANE_BMP_FIXTURES) / name;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    // Binary mode stops Windows from translating line ends. A file that cannot be opened gives an
    // empty vector, not an exception; in ReadPpm that then fails the P6 check.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Expected pixels of a fixture: a binary PPM (P6, maxval 255) as ImageMagick writes it.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows top to bottom
    // No bounds check: x and y must lie inside the picture. In a picture 5 wide, At(4, 2) reads
    // index 2 * 5 + 4 = 14.
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Ppm ReadPpm(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    size_t pos = 0;
    // Returns the next header word, skipping blanks and # comments before it. It stops on the
    // whitespace that ends the word without consuming it, so after the maxval pos still stands one
    // byte before the samples.
    auto token = [&] {
        std::string t;
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(bytes[pos])) {
                if (!t.empty()) break;
                ++pos;
            } else {
                t += static_cast<char>(bytes[pos++]);
            }
        }
        return t;
    };
    Ppm ppm;
    if (token() != "P6") throw std::runtime_error("not a P6 PPM: " + path.string());
    ppm.width = std::stoi(token());
    ppm.height = std::stoi(token());
    if (std::stoi(token()) != 255) throw std::runtime_error("PPM maxval is not 255: " + path.string());
    ++pos;  // the single whitespace before the samples
    if (bytes.size() - pos < static_cast<size_t>(ppm.width) * ppm.height * 3) {
        throw std::runtime_error("PPM cut short: " + path.string());
    }
    for (int i = 0; i < ppm.width * ppm.height; ++i, pos += 3) {
        ppm.pixels.push_back({bytes[pos], bytes[pos + 1], bytes[pos + 2]});
    }
    return ppm;
}

// A picture filled by a function of the position.
inline Bitmap MakeBitmap(int width, int height, PixelFormat format, const std::function<Rgb(int, int)>& color,
                         std::vector<Rgb> table = {}) {
    Bitmap bitmap(width, height, format, std::move(table));
    // Rows go top to bottom and x runs fastest; NoisyPicture depends on this order, as its colour
    // function draws the next random number at each call.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, color(x, y));
    return bitmap;
}

// A 24-bit 320x224 picture of varied colours, the same on every run.
inline Bitmap NoisyPicture(uint32_t seed = 7) {
    std::mt19937 random(seed);
    return MakeBitmap(PictureWidth, PictureHeight, PixelFormat::Bpp24, [&](int, int) {
        const uint32_t v = random();
        return Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
    });
}

// A fresh folder for one test, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() / ("kestrane-picture-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // Gives the owner full rights on the folder again, in case a test took them away, since
        // its entries could not be removed otherwise. The error_code overloads keep the destructor
        // from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace kestrane::test
