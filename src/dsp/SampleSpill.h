#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

namespace twr {

// Computed samples waiting to be written back: appended in order, then read
// back in the same order. The first few megabytes stay in memory; beyond
// them the samples go to an anonymous temporary file (gone when the spill
// goes), so that long ranges of HD projects need no memory of their size.
class SampleSpill {
public:
    // False when the temporary file cannot be made or written.
    [[nodiscard]] bool Append(std::span<const std::int16_t> samples);
    // Back to the first sample for reading.
    [[nodiscard]] bool Rewind();
    // The next samples; false when fewer are left or the file fails.
    [[nodiscard]] bool Read(std::span<std::int16_t> samples);

private:
    static constexpr std::size_t kMemorySamples = std::size_t{4} * 1024 * 1024;

    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::vector<std::int16_t> m_memory;
    std::unique_ptr<std::FILE, FileClose> m_file;
    std::size_t m_readPosition = 0; // in m_memory
};

} // namespace twr
