#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/RenderTypes.h"
#include "support/GlTestStudio.h"

namespace pz::test {

// The base of a suite of tests that draw: one GlTestStudio of Width x Height
// opened for the whole suite and closed after it. Each test fails at SetUp,
// saying why, when the studio could not be opened; a suite with its own
// SetUp starts it with ASSERT_TRUE(HasStudio()).
template <int Width, int Height>
class GlStudioSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { studio_ = GlTestStudio::Open(Width, Height, setupError_); }
    static void TearDownTestSuite() { studio_.reset(); }

    void SetUp() override { ASSERT_TRUE(HasStudio()); }

    static ::testing::AssertionResult HasStudio() {
        if (studio_) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no renderer: " << setupError_;
    }

    static GlTestStudio& Studio() { return *studio_; }
    static Image Render(const RenderFrame& frame) { return studio_->Render(frame); }

  private:
    static inline std::string setupError_;
    static inline std::unique_ptr<GlTestStudio> studio_;
};

}  // namespace pz::test
