#pragma once
// Tests that run an audio kernel at each vector width: one instance per width, and a width
// this CPU lacks is skipped with its name, so the suite passes on every x86-64 CPU.
#include "platform/audio/VectorBits.h"

#include <gtest/gtest.h>

#include <string>

class VectorWidthTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (CpuVectorBits() < Bits())
            GTEST_SKIP() << "this CPU has no " << Bits() << "-bit vectors";
    }
    int Bits() const { return GetParam(); }
};

inline std::string VectorWidthName(const testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Plain" : "Bits" + std::to_string(info.param);
}

// 512 (AVX-512), 256 (AVX2) and 0 (what every x86-64 CPU has).
#define VELORAND_VECTOR_WIDTHS(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Widths, Suite, testing::Values(512, 256, 0), VectorWidthName)
