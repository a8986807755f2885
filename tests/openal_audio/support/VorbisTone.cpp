/*
 * Encodes a sine tone, with optional silence before and after, into a complete Ogg Vorbis file in
 * memory. Samples pass through libvorbis in chunks and come out as packets, which libogg groups
 * into pages that are copied to the output. The three header packets go first, then the audio,
 * then an end mark that flushes what the encoder still holds.
 */
#include "VorbisTone.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace test_support {
namespace {

// The page only points into the stream's own buffers, which later libogg calls reuse, so its bytes
// are copied at once.
void append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> vorbisTone(double seconds, int sampleRate, int channels, double silentLead,
                                double silentTail, double frequency) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.4f) != 0) {
        std::abort();  // a fixed, known-good setting: failing here is a broken test machine
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces out even a partly filled page, so the audio begins on a fresh page, as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(out, page);
    }

    const long lead = std::lround(silentLead * sampleRate);
    const long tone = std::lround(seconds * sampleRate);
    const long total = lead + tone + std::lround(silentTail * sampleRate);
    constexpr long kChunk = 1024;
    bool ended = false;
    // For 13230 frames this makes twelve chunks of 1024, one of 942, and a last pass with count 0
    // that ends the stream.
    for (long written = 0; !ended;) {
        const long count = std::min(kChunk, total - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                const long n = written + i;
                // The tone covers lead up to, but not including, lead + tone. Its phase runs from
                // frame 0, not from the end of the lead.
                const bool sounding = n >= lead && n < lead + tone;
                const float value =
                    sounding ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * frequency * n / sampleRate))
                             : 0.0f;
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] = value;
                }
            }
            written += count;
        }
        // A count of 0 tells the encoder that the input is over, so this call must also run on the
        // last pass.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count > 0 ? count : 0));
        // The encoder buffers ahead, so one chunk may yield no block or several; all that are
        // ready are drained before more input.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(out, page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count <= 0) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                append(out, page);
            }
            ended = true;
        }
    }
    // The info is cleared last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace test_support
