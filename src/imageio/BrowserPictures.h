#pragma once

// PNG, JPEG and GIF files in the page: no picture library is built for WebAssembly, so the
// browser decodes them. Before a command runs, the page asks which of its input files need
// the browser (BrowserShouldDecode) and hands their pixels over (AddBrowserPicture); the web
// build's ReadPng, ReadJpeg and ReadGif then find them by the file's bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrane::imageio {

struct BrowserPicture {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> rgba;  // width * height pixels of R, G, B, A, rows top to bottom
    std::string failure;        // why the browser could not decode it; empty when it did
};

// Whether the bytes are a PNG, JPEG or GIF file whose header declares no size over the
// readers' limit (or declares none): the others are refused without decoding them.
bool BrowserShouldDecode(std::span<const uint8_t> bytes);

void AddBrowserPicture(std::span<const uint8_t> bytes, BrowserPicture picture);
void ClearBrowserPictures();

}  // namespace kestrane::imageio
