/*
 * Buffers appended samples and gives them back in the same order. The first kMemorySamples go into
 * a vector and the rest into a temporary file. Call Rewind after the last Append and before the
 * first Read. Read empties the vector first and then reads on from the file's position.
 */
#include "dsp/SampleSpill.h"

#include <algorithm>

namespace twr {

bool SampleSpill::Append(std::span<const std::int16_t> samples)
{
    // The min keeps room at 0, rather than wrapping around, when memory already holds the full
    // limit.
    const std::size_t room = kMemorySamples - std::min(kMemorySamples, m_memory.size());
    // Once the file exists, every later sample goes to it even if memory has room, so file samples
    // always follow memory samples.
    const std::size_t inMemory = m_file ? 0 : std::min(room, samples.size());
    m_memory.insert(m_memory.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(inMemory));
    const auto rest = samples.subspan(inMemory);
    if (rest.empty())
        return true;
    if (!m_file)
        m_file.reset(std::tmpfile());
    return m_file && std::fwrite(rest.data(), sizeof(std::int16_t), rest.size(), m_file.get()) == rest.size();
}

bool SampleSpill::Rewind()
{
    m_readPosition = 0;
    // The flush pushes buffered writes out before the seek, so that Read sees every spilled
    // sample.
    return !m_file || (std::fflush(m_file.get()) == 0 && std::fseek(m_file.get(), 0, SEEK_SET) == 0);
}

bool SampleSpill::Read(std::span<std::int16_t> samples)
{
    // m_readPosition never passes m_memory.size(), so this subtraction cannot wrap.
    const std::size_t fromMemory = std::min(samples.size(), m_memory.size() - m_readPosition);
    std::copy_n(m_memory.begin() + static_cast<std::ptrdiff_t>(m_readPosition), fromMemory, samples.begin());
    m_readPosition += fromMemory;
    const auto rest = samples.subspan(fromMemory);
    if (rest.empty())
        return true;
    return m_file && std::fread(rest.data(), sizeof(std::int16_t), rest.size(), m_file.get()) == rest.size();
}

} // namespace twr
