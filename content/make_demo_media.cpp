// Writes the demo's sound and video into a content folder at build time, so the repository
// holds no binary media: make_demo_media <content folder>
//   art/assets/fernvale/art/media/bell.wav   a quarter second of a 660 Hz bell, 16-bit mono
//   art/assets/fernvale/art/media/sunrise.avi 12 frames of MJPEG at 12 fps, 64 x 48, each a
//                                             lighter grey than the last
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool WriteBell(const fs::path& file) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) return false;
  std::vector<float> samples(2000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / info.samplerate;
    samples[i] = static_cast<float>(0.5 * std::exp(-8.0 * t) * std::sin(2.0 * std::numbers::pi * 660.0 * t));
  }
  const bool ok = sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                  static_cast<sf_count_t>(samples.size());
  return sf_close(out) == 0 && ok;
}

bool WriteSunrise(const fs::path& file) {
  constexpr int kFrames = 12, kFps = 12, kWidth = 64, kHeight = 48;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", file.c_str()) < 0 || !out) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = codec && stream && enc && frame && packet;
  if (ok) {
    enc->width = kWidth;
    enc->height = kHeight;
    enc->time_base = AVRational{1, kFps};
    enc->framerate = AVRational{kFps, 1};
    enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 2;
    enc->thread_count = 1;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0;
    stream->time_base = enc->time_base;
    stream->avg_frame_rate = enc->framerate;
  }
  ok = ok && avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(out, nullptr) >= 0;
  if (ok) {
    frame->format = enc->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    ok = av_frame_get_buffer(frame, 0) >= 0;
  }
  auto drain = [&] {
    while (avcodec_receive_packet(enc, packet) == 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) ok = false;
    }
  };
  for (int i = 0; ok && i < kFrames; ++i) {
    ok = av_frame_make_writable(frame) >= 0;
    if (!ok) break;
    for (int y = 0; y < kHeight; ++y) std::memset(frame->data[0] + y * frame->linesize[0], 40 + 16 * i, kWidth);
    for (int y = 0; y < kHeight / 2; ++y) {
      std::memset(frame->data[1] + y * frame->linesize[1], 128, kWidth / 2);
      std::memset(frame->data[2] + y * frame->linesize[2], 128, kWidth / 2);
    }
    frame->pts = i;
    ok = avcodec_send_frame(enc, frame) >= 0;
    drain();
  }
  if (ok) {
    avcodec_send_frame(enc, nullptr);
    drain();
    ok = av_write_trailer(out) >= 0;
  }
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(out);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_media <content folder>\n";
    return 2;
  }
  const fs::path media = fs::path(argv[1]) / "art/assets/fernvale/art/media";
  std::error_code ec;
  fs::create_directories(media, ec);
  if (ec) {
    std::cerr << "make_demo_media: " << media << ": " << ec.message() << "\n";
    return 1;
  }
  if (!WriteBell(media / "bell.wav") || !WriteSunrise(media / "sunrise.avi")) {
    std::cerr << "make_demo_media: could not write the media into " << media << "\n";
    return 1;
  }
  return 0;
}
