/*
 * Encodes flat grey frames and muxes them into a video file with FFmpeg's libraries. `WriteVideo`
 * sets up muxer, stream and encoder, writes the header, then feeds frames in while its `drain`
 * lambda moves finished packets to the file, and ends with a flush and the trailer. `ok` links the
 * steps, so a failed setup skips the encoding and falls through to the shared clean-up.
 */
#include "content/media_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace fv::media {

// Frame 0 gives 30, frame 8 gives 222 and frame 9 is back at 30, so frames nine apart look the
// same.
int GreyOf(int frame) { return 30 + 24 * (frame % 9); }

bool WriteVideo(const std::filesystem::path& file, const VideoRecipe& recipe, std::string& error) {
  int (*const grey)(int) = recipe.greyOf != nullptr ? recipe.greyOf : &GreyOf;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, recipe.container, file.c_str()) < 0 || !out) {
    error = "no muxer";
    return false;
  }
  const AVCodecID id = recipe.mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4;
  const AVCodec* codec = avcodec_find_encoder(id);
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = codec && stream && enc && frame && packet;
  if (ok) {
    enc->width = recipe.width;
    enc->height = recipe.height;
    enc->time_base = AVRational{1, recipe.fps};
    enc->framerate = AVRational{recipe.fps, 1};
    enc->pix_fmt = recipe.mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    enc->gop_size = 4;
    enc->max_b_frames = 0;
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 2;
    enc->thread_count = 1;
    // Some containers keep the codec headers once in the file header instead of in the packets;
    // the encoder must know this before it is opened.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    stream->time_base = enc->time_base;
    stream->avg_frame_rate = enc->framerate;
  }
  ok = ok && avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(out, nullptr) >= 0;
  frame->format = enc ? enc->pix_fmt : AV_PIX_FMT_NONE;
  frame->width = recipe.width;
  frame->height = recipe.height;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  auto drain = [&] {
    while (avcodec_receive_packet(enc, packet) == 0) {
      // `avformat_write_header` may replace the stream's time base, so timestamps counted in 1/fps
      // units are converted before muxing.
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) ok = false;
    }
  };
  for (int i = 0; ok && i < recipe.frames; ++i) {
    // The encoder may still hold a reference to the previous frame's buffer; this gives the frame
    // a buffer of its own before it is overwritten.
    ok = av_frame_make_writable(frame) >= 0;
    // Filled row by row because `linesize` can be larger than the width.
    for (int y = 0; y < recipe.height; ++y) std::memset(frame->data[0] + y * frame->linesize[0], grey(i), static_cast<std::size_t>(recipe.width));
    for (int y = 0; y < recipe.height / 2; ++y) {
      // 128 is neutral chroma, which leaves pure grey; both chroma planes have half the width and
      // height in 4:2:0.
      std::memset(frame->data[1] + y * frame->linesize[1], 128, static_cast<std::size_t>(recipe.width / 2));
      std::memset(frame->data[2] + y * frame->linesize[2], 128, static_cast<std::size_t>(recipe.width / 2));
    }
    frame->pts = i;
    ok = ok && avcodec_send_frame(enc, frame) >= 0;
    drain();
  }
  if (ok) {
    // A null frame tells the encoder that the input has ended, so the packets it still holds come
    // out in the next drain.
    avcodec_send_frame(enc, nullptr);
    drain();
    ok = av_write_trailer(out) >= 0;
  }
  if (!ok) error = "encoding failed";
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
  return ok;
}

}  // namespace fv::media
