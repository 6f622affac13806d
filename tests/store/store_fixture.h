// A fresh extended block with the pack's offset 0 at its start, and fresh pictures.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/buffers.h"
#include "platform/extended.h"
#include "store/extended_block.h"
#include "store/pack.h"

namespace zarno::test {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetExtended();
        resetBuffers();
        resetPart<PackState>();
        handle = allocExtended(320);
        ASSERT_NE(handle, 0xFFFF);
        PackStart = PackBase = PackCursor = lockExtended(handle);
        ASSERT_NE(PackStart, 0u);
    }
    void TearDown() override { platform::resetExtended(); }

    // Puts bytes at a pack offset.
    void put(uint32_t offset, const std::vector<uint8_t>& bytes) {
        platform::writeBytes(PackStart + offset, bytes.data(), uint32_t(bytes.size()));
    }

    uint16_t handle = 0xFFFF;
};

}  // namespace zarno::test
