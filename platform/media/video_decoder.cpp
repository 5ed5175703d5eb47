/*
 * Turns a container's bytes into RGBA pictures addressed by frame number. libavformat pulls bytes
 * through `ReadPacket` and `SeekTo` from a `ByteSource`, the packets of one video stream go to the
 * codec, and `ConvertLast` scales the frame kept in `last`. Opening from bytes and opening from a
 * file differ only in the source they set up; both then go through `Open`, which settles rate,
 * size, count and length before an instance exists. `last`, `lastIndex` and `drained` carry over
 * between calls, so the next frame in order needs no seek.
 */
#include "platform/media/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace fv::platform::media {

namespace {

constexpr int kIoBufferSize = 4096;

// Where the container's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Read(std::uint8_t* out, int size) = 0;  // bytes read, 0 at the end, -1 on error
  virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;  // new position or -1
  virtual std::int64_t Size() = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::shared_ptr<const std::string> bytes) : m_Bytes(std::move(bytes)) {}
  int Read(std::uint8_t* out, int size) override {
    // `left` is negative after a seek past the end, and the clamp turns that into 0, the end of
    // the data. With 10 bytes, a read of 4 at position 8 gives 2, and a read at position 12 gives
    // 0 without touching the string.
    const std::int64_t left = static_cast<std::int64_t>(m_Bytes->size()) - m_At;
    const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(size, left)));
    if (n > 0) std::memcpy(out, m_Bytes->data() + m_At, static_cast<std::size_t>(n));
    m_At += n;
    return n;
  }
  std::int64_t Seek(std::int64_t offset, int whence) override {
    std::int64_t to = offset;
    if (whence == SEEK_CUR) to = m_At + offset;
    if (whence == SEEK_END) to = Size() + offset;
    // Only positions before the start are refused. One past the end is accepted, as with a file,
    // and shows up as the end at the next read.
    if (to < 0) return -1;
    m_At = to;
    return to;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(m_Bytes->size()); }

 private:
  std::shared_ptr<const std::string> m_Bytes;
  std::int64_t m_At = 0;
};

// Owns the open `FILE` it is given and closes it when destroyed.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : m_File(file) {}
  ~FileSource() override { std::fclose(m_File); }
  int Read(std::uint8_t* out, int size) override {
    const std::size_t n = std::fread(out, 1, static_cast<std::size_t>(size), m_File);
    // A short read hands on the bytes it got; -1 is kept for an error that left nothing to
    // deliver.
    if (n == 0 && std::ferror(m_File)) return -1;
    return static_cast<int>(n);
  }
  std::int64_t Seek(std::int64_t offset, int whence) override {
    if (fseeko(m_File, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<std::int64_t>(ftello(m_File));
  }
  std::int64_t Size() override {
    // The size is found by moving to the end, so the old position is put back afterwards. Without
    // that, libavformat's next read would start at the end.
    const off_t at = ftello(m_File);
    if (fseeko(m_File, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(m_File);
    fseeko(m_File, at, SEEK_SET);
    return static_cast<std::int64_t>(size);
  }

 private:
  std::FILE* m_File;
};

// Translates between the two conventions: a `ByteSource` reports the end as 0, while libavformat
// wants `AVERROR_EOF` there and a negative error code for a failure.
int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  const int n = static_cast<ByteSource*>(opaque)->Read(buffer, size);
  if (n < 0) return AVERROR(EIO);
  return n == 0 ? AVERROR_EOF : n;
}

std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(opaque);
  // With `AVSEEK_SIZE` libavformat asks for the total size and expects no move. `AVSEEK_FORCE` is
  // only a hint bit; it is masked off so that `whence` is a plain `SEEK_SET`, `SEEK_CUR` or
  // `SEEK_END` for the source.
  if (whence & AVSEEK_SIZE) return source->Size();
  return source->Seek(offset, whence & ~AVSEEK_FORCE);
}

// Containers that would open further resources (playlists, concatenation lists, external
// references) get nothing: only the one stream we were given is read.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void QuietLibraries() {
  // The library's own log goes to stderr; failures reach callers as error texts instead.
  static std::once_flag once;
  // The log level belongs to the whole process, and decoders are opened on pool threads as well as
  // the main one, hence the once flag.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

// All that one open video holds. `Open` fills it step by step and may give up at any step, so the
// destructor has to cope with members that are still null.
struct VideoDecoder::Impl {
  std::unique_ptr<ByteSource> source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* last = nullptr;   // the frame last decoded (what Convert reads)
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  int stream = -1;
  AVRational timeBase{0, 1};
  AVRational rate{0, 1};
  std::int64_t startPts = 0;
  std::int64_t lastIndex = -1;  // index of `last`, -1 when none
  bool drained = false;         // the decoder was given the end; a seek must come first

  // The libav free functions used here accept null; `io` is tested because its buffer is reached
  // through it. That buffer is freed through `io->buffer`, not through the pointer first
  // allocated, since libavformat may have replaced it. `source` is a member and so outlives this
  // body, which keeps the callbacks valid while the format context closes.
  ~Impl() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&last);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);  // custom I/O: the context below is ours to free
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Gives a decoded frame its number from its timestamp. With a time base of 1/12800, a rate of 25
  // and a start of 0, timestamp 1024 is 0.08 s and so frame 2. Rounding to the nearest absorbs
  // timestamps that fall slightly off the frame grid. A frame without a timestamp counts as the
  // one after `lastIndex`.
  std::int64_t IndexOf(const AVFrame& f) const {
    std::int64_t ts = f.best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f.pts;
    if (ts == AV_NOPTS_VALUE) return lastIndex + 1;
    const double seconds = static_cast<double>(ts - startPts) * av_q2d(timeBase);
    return static_cast<std::int64_t>(std::llround(seconds * av_q2d(rate)));
  }

  bool Seek(std::int64_t index, std::string& error) {
    // The inverse of `IndexOf`: the frame number counts units of 1/rate seconds, rescaled to the
    // stream's time base. Frame 50 at 25 frames per second with a time base of 1/12800 gives
    // 25600, plus the stream's start.
    const std::int64_t ts = startPts + av_rescale_q(index, av_inv_q(rate), timeBase);
    // The backward flag lands on a key frame at or before the target, from which the codec can
    // decode forward to it. The second call asks for the same limit through the other seek
    // interface when the first one fails.
    int r = av_seek_frame(format, stream, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) r = avformat_seek_file(format, stream, INT64_MIN, ts, ts, 0);
    if (r < 0) {
      error = "cannot seek to frame " + std::to_string(index) + ": " + AvError(r);
      return false;
    }
    // The codec still holds frames from the old position and may be in its end state; flushing
    // clears both. `last` is dropped as well, so a picture from before the seek cannot pass for
    // the one asked for.
    avcodec_flush_buffers(codec);
    drained = false;
    lastIndex = -1;
    av_frame_unref(last);
    return true;
  }

  bool ConvertLast(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (!last->data[0]) return false;
    // The cached context is reused while sizes and pixel format stay the same; otherwise the old
    // one is freed and a new one returned, so the result must replace `scale`. The source size
    // comes from the frame itself, so a stream that changes its picture size midway is still
    // scaled to the size asked for.
    scale = sws_getCachedContext(scale, last->width, last->height, static_cast<AVPixelFormat>(last->format), width,
                                 height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scale) return false;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: a picture 320 wide has a stride of 1280 bytes.
    int stride[4] = {width * 4, 0, 0, 0};
    return sws_scale(scale, last->data, last->linesize, 0, last->height, dst, stride) == height;
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::OpenBytes(std::shared_ptr<const std::string> bytes, std::string& error) {
  if (!bytes || bytes->empty()) {
    error = "the video is empty";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->source = std::make_unique<MemorySource>(std::move(bytes));
  return Open(std::move(impl), error);
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // The error code overload reports a missing path as false instead of throwing, and folders and
  // devices are turned away here too.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no video file at " + file.string();
    return nullptr;
  }
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->source = std::make_unique<FileSource>(f);
  return Open(std::move(impl), error);
}

// Takes over `impl`, so each early return frees what was built so far through its destructor.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(std::unique_ptr<Impl> impl, std::string& error) {
  QuietLibraries();
  Impl& d = *impl;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) {
    error = "out of memory";
    return nullptr;
  }
  d.io = avio_alloc_context(buffer, kIoBufferSize, 0, d.source.get(), &ReadPacket, nullptr, &SeekTo);
  if (!d.io) {
    // Until the I/O context exists nothing else owns the buffer, so this is the one failure that
    // must free it by hand.
    av_free(buffer);
    error = "out of memory";
    return nullptr;
  }
  d.format = avformat_alloc_context();
  if (!d.format) {
    error = "out of memory";
    return nullptr;
  }
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Must be set before the input is opened, since the container's header is parsed during that
  // call and may already name other resources.
  d.format->io_open = &RefuseOpen;
  // On failure the call also sets `d.format` to null, so the destructor does not close it a second
  // time.
  int r = avformat_open_input(&d.format, nullptr, nullptr, nullptr);  // frees the context on failure
  if (r < 0) {
    error = "not a video container: " + AvError(r);
    return nullptr;
  }
  r = avformat_find_stream_info(d.format, nullptr);
  if (r < 0) {
    error = "cannot read the video's streams: " + AvError(r);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d.stream < 0 || !codec) {
    error = d.stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for the video stream" : "the file has no video stream";
    return nullptr;
  }
  AVStream* stream = d.format->streams[d.stream];
  d.timeBase = stream->time_base;
  d.startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  d.rate = stream->avg_frame_rate;
  // The average rate is preferred; the stream's base rate stands in when the container gives no
  // usable average.
  if (d.rate.num <= 0 || d.rate.den <= 0) d.rate = stream->r_frame_rate;
  if (d.rate.num <= 0 || d.rate.den <= 0) {
    error = "the video has no frame rate above 0";
    return nullptr;
  }
  d.codec = avcodec_alloc_context3(codec);
  if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0) {
    error = "cannot set up the video decoder";
    return nullptr;
  }
  d.codec->thread_count = 1;  // frames decode the same way every run, on the caller's thread
  r = avcodec_open2(d.codec, codec, nullptr);
  if (r < 0) {
    error = "cannot open the video decoder: " + AvError(r);
    return nullptr;
  }
  d.frame = av_frame_alloc();
  d.last = av_frame_alloc();
  d.packet = av_packet_alloc();
  if (!d.frame || !d.last || !d.packet) {
    error = "out of memory";
    return nullptr;
  }

  VideoInfo info;
  info.frameRate = av_q2d(d.rate);
  info.width = stream->codecpar->width;
  info.height = stream->codecpar->height;
  if (info.width <= 0 || info.height <= 0) {
    error = "the video has no picture size";
    return nullptr;
  }
  // The stream's own duration comes first, in its time base, then the container's, in units of
  // `AV_TIME_BASE`. If neither is known, `length` stays 0 and is worked out from the frame count
  // further down.
  double length = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    length = static_cast<double>(stream->duration) * av_q2d(d.timeBase);
  } else if (d.format->duration != AV_NOPTS_VALUE && d.format->duration > 0) {
    length = static_cast<double>(d.format->duration) / AV_TIME_BASE;
  }
  if (stream->nb_frames > 0) {
    info.frameCount = static_cast<std::uint64_t>(stream->nb_frames);
  } else {
    // Without a stated count it is estimated: 10 s at 25 frames per second gives 250. With no
    // length either, the result is 0 and the video is refused.
    info.frameCount = static_cast<std::uint64_t>(std::llround(length * info.frameRate));
  }
  if (info.frameCount == 0) {
    error = "the video has no frames";
    return nullptr;
  }
  // The opposite case, a count without a duration: 50 frames at 25 per second make 2 s. Either way
  // both values are above 0 from here on.
  info.length = length > 0 ? length : static_cast<double>(info.frameCount) / info.frameRate;

  std::unique_ptr<VideoDecoder> decoder(new VideoDecoder(std::move(impl)));
  decoder->m_Info = info;
  return decoder;
}

// Loops between taking frames from the codec and feeding it packets until the wanted number is
// reached. Asking again for the frame already in `last` skips all decoding and only converts.
bool VideoDecoder::DecodeFrame(std::int64_t index, std::vector<std::uint8_t>& rgba, std::string& error) {
  Impl& d = *m_Impl;
  const auto count = static_cast<std::int64_t>(m_Info.frameCount);
  // The count is at least 1, as `Open` refuses 0, so the range for the clamp is valid.
  index = std::clamp<std::int64_t>(index, 0, count - 1);
  if (index != d.lastIndex || !d.last->data[0]) {
    // Going back, or far ahead, starts again from the key frame before it.
    if (d.drained || index < d.lastIndex || index > d.lastIndex + 2 * static_cast<std::int64_t>(m_Info.frameRate) + 2) {
      if (!d.Seek(index, error)) return false;
    }
    bool found = false;
    while (!found) {
      int r = avcodec_receive_frame(d.codec, d.frame);
      if (r == 0) {
        const std::int64_t at = d.IndexOf(*d.frame);
        av_frame_unref(d.last);
        av_frame_move_ref(d.last, d.frame);
        d.lastIndex = at;
        // Frames before the target are decoded and passed over, because later ones may depend on
        // them. "At or after" rather than "equal" ends the search when a number is skipped: with
        // timestamps for 4 and then 6, a request for 5 gets 6.
        found = at >= index;
        continue;
      }
      // With a count of 250, a request for frame 249 is met by 248 if the stream ends there. A
      // request for 200 that runs into the end is an error.
      if (r == AVERROR_EOF) {
        // A frame count taken from the length may promise one frame too many.
        if (d.last->data[0] && index >= count - 1 && d.lastIndex >= count - 2) break;
        error = "the video ends before frame " + std::to_string(index) + " of " + std::to_string(count);
        return false;
      }
      if (r != AVERROR(EAGAIN)) {
        error = "cannot decode frame " + std::to_string(index) + ": " + AvError(r);
        return false;
      }
      r = av_read_frame(d.format, d.packet);
      if (r == AVERROR_EOF) {
        // A null packet tells the codec that no more input comes. It then hands out the frames it
        // was holding back, and the loop goes on receiving until the codec itself reports the end.
        avcodec_send_packet(d.codec, nullptr);
        d.drained = true;
        continue;
      }
      if (r < 0) {
        error = "cannot read frame " + std::to_string(index) + ": " + AvError(r);
        return false;
      }
      // Packets of other streams, such as sound, are read past. `r` is not negative when it gets
      // here, so the check below sees only a failure to send.
      if (d.packet->stream_index == d.stream) r = avcodec_send_packet(d.codec, d.packet);
      av_packet_unref(d.packet);
      if (r < 0 && r != AVERROR(EAGAIN)) {
        error = "cannot decode frame " + std::to_string(index) + ": " + AvError(r);
        return false;
      }
    }
  }
  if (!d.ConvertLast(m_Info.width, m_Info.height, rgba)) {
    error = "cannot convert frame " + std::to_string(index) + " to RGBA";
    return false;
  }
  return true;
}

// Works on the frame still held and decodes nothing, so it is false until a first `DecodeFrame`
// has succeeded.
bool VideoDecoder::Convert(int width, int height, std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0) return false;
  return m_Impl->ConvertLast(width, height, rgba);
}

}  // namespace fv::platform::media
