/*
 * Opens a real window on the shared test display and renders frames into images. The constructor
 * throws when a part is missing, and Open turns that into a null pointer with a message.
 */
#include "support/GlTestStudio.h"

#include <exception>
#include <stdexcept>

#include "app/GameFacts.h"

namespace pz::test {

namespace {

XvfbSession& RequireDisplay() {
    std::string error;
    XvfbSession* display = SharedDisplay(error);
    if (display == nullptr) {
        throw std::runtime_error(error);
    }
    return *display;
}

// The font already reports into the capture.
Console& Capturing(Console& console) {
    console.StartCapture();
    return console;
}

WindowOptions WithoutVsync(int width, int height) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    return options;
}

}  // namespace

// Members are built in the order the class declares them: the display must exist before the
// window, and the window before the renderer that draws with its GL context.
GlTestStudio::GlTestStudio(int width, int height)
    : display_(RequireDisplay()),
      font_(Capturing(console_), GameFacts::Fonts()),
      window_(WithoutVsync(width, height)),
      renderer_(font_, console_) {}

std::unique_ptr<GlTestStudio> GlTestStudio::Open(int width, int height, std::string& error) {
    try {
        return std::make_unique<GlTestStudio>(width, height);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

Image GlTestStudio::Render(const RenderFrame& frame) {
    renderer_.Draw(frame);
    // After a swap the content of the back buffer is undefined, so the pixels are read first.
    Image image = renderer_.ReadPixels();
    window_.SwapBuffers();
    return image;
}

}  // namespace pz::test
