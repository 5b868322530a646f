/*
 * Encodes generated pictures and a generated tone with FFmpeg and muxes them into one file. Writer
 * opens an encoder and a stream for each track the spec asks for, writes the container header,
 * then makes pictures and blocks of sound in time order. Both kinds fill the same shared frame and
 * go through encode(), which passes the finished packets to the muxer. At the end the encoders are
 * drained before the trailer is written. Errors travel as text, and an empty string means success.
 */
#include "TestClips.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace videotest {
namespace {

std::string ffError(const char* what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return std::string(what) + ": " + text;
}

// One encoder feeding one stream of the file.
struct Track {
  // Owned here, while the stream belongs to the format context and is freed with it.
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Track() { avcodec_free_context(&codec); }
};

// Good for one write() only, because nothing resets its contexts. An early return on an error
// leaves the cleanup to the destructor, which copes with members that are still null.
class Writer {
 public:
  ~Writer() {
    // The output has to be closed while format_ still exists, since pb is reached through it. This
    // also flushes the last buffered bytes to disk.
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
  }

  std::string write(const std::filesystem::path& file, const ClipSpec& spec) {
    spec_ = spec;
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no news
    int error = avformat_alloc_output_context2(&format_, nullptr, nullptr, file.c_str());
    if (error < 0) return ffError("output", error);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (spec.video != VideoCodec::None) {
      if (auto e = openVideo(); !e.empty()) return e;
    }
    if (spec.audio != AudioCodec::None) {
      if (auto e = openAudio(); !e.empty()) return e;
    }
    if ((error = avio_open(&format_->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
      return ffError("avio_open", error);
    if ((error = avformat_write_header(format_, nullptr)) < 0) return ffError("header", error);

    // The list of colours sets the length of both tracks: two entries at 10 fps and 44100 Hz give
    // 20 pictures and 88200 samples. An empty list gives none of either.
    const int pictures = spec.fps * int(spec.seconds.size());
    const long samples = long(spec.sampleRate) * long(spec.seconds.size());
    int picture = 0;
    long sample = 0;
    // In time order, so the muxer interleaves the two streams as a real file would.
    while ((video_.codec && picture < pictures) || (audio_.codec && sample < samples)) {
      // A track that is absent or used up gets a time of 1e9 s, so the other one is chosen until
      // it runs out too. On a tie the picture goes first.
      const double videoTime =
          video_.codec && picture < pictures ? double(picture) / spec.fps : 1e9;
      const double audioTime =
          audio_.codec && sample < samples ? double(sample) / spec.sampleRate : 1e9;
      if (videoTime <= audioTime) {
        if (auto e = videoFrame(picture++); !e.empty()) return e;
      } else {
        // The last block may be short: 88200 samples in blocks of 1024 make 86 full ones and one
        // of 136.
        const int count = int(std::min<long>(audioFrameSize_, samples - sample));
        if (auto e = audioFrame(sample, count); !e.empty()) return e;
        sample += count;
      }
    }
    // Encoders may hold packets back, so each is flushed with a null frame; after the trailer
    // those packets could no longer be written.
    for (Track* track : {&video_, &audio_}) {
      if (!track->codec) continue;
      if (auto e = encode(*track, nullptr); !e.empty()) return e;
    }
    if ((error = av_write_trailer(format_)) < 0) return ffError("trailer", error);
    return {};
  }

 private:
  std::string addTrack(Track& track, const AVCodec* codec) {
    if (!codec) return "no encoder";
    track.stream = avformat_new_stream(format_, nullptr);
    track.codec = avcodec_alloc_context3(codec);
    if (!track.stream || !track.codec) return "out of memory";
    return {};
  }

  // Runs after the caller has set the codec's fields. The global header flag must be set before
  // the encoder opens, and the parameters are copied after that so that they include the headers
  // the encoder produced.
  std::string finishTrack(Track& track) {
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
      track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(track.codec, track.codec->codec, nullptr);
    if (error < 0) return ffError("avcodec_open2", error);
    error = avcodec_parameters_from_context(track.stream->codecpar, track.codec);
    if (error < 0) return ffError("parameters", error);
    track.stream->time_base = track.codec->time_base;
    return {};
  }

  std::string openVideo() {
    const bool jpeg = spec_.video == VideoCodec::Mjpeg;
    if (auto e =
            addTrack(video_, avcodec_find_encoder(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4));
        !e.empty())
      return e;
    AVCodecContext* c = video_.codec;
    c->width = spec_.width;
    c->height = spec_.height;
    c->time_base = AVRational{1, spec_.fps};
    c->framerate = AVRational{spec_.fps, 1};
    c->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // A key picture comes at least once a second, so at 10 fps a new group starts at picture 10,
    // where the colour changes.
    c->gop_size = spec_.fps;
    c->bit_rate = 400000;
    c->thread_count = 1;
    return finishTrack(video_);
  }

  std::string openAudio() {
    const AVCodec* codec = spec_.audio == AudioCodec::Aac
                               ? avcodec_find_encoder(AV_CODEC_ID_AAC)
                               : avcodec_find_encoder_by_name("libvorbis");
    if (auto e = addTrack(audio_, codec); !e.empty()) return e;
    AVCodecContext* c = audio_.codec;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = spec_.sampleRate;
    c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    c->bit_rate = 96000;
    c->time_base = AVRational{1, spec_.sampleRate};
    if (auto e = finishTrack(audio_); !e.empty()) return e;
    // Known only once the encoder is open. Zero means that it takes blocks of any size, and then
    // 1024 is used.
    audioFrameSize_ = c->frame_size > 0 ? c->frame_size : 1024;
    return {};
  }

  std::string videoFrame(int index) {
    // At 10 fps pictures 0 to 9 take the first colour and 10 to 19 the second.
    const Rgb colour = spec_.seconds[std::size_t(index / spec_.fps)];
    std::vector<std::uint8_t> rgba(std::size_t(spec_.width) * spec_.height * 4);
    for (int y = 0; y < spec_.height; ++y)
      for (int x = 0; x < spec_.width; ++x) {
        const Rgb c = y < spec_.bandRows ? kGreen : colour;
        std::uint8_t* p = &rgba[(std::size_t(y) * spec_.width + x) * 4];
        p[0] = std::uint8_t(c.r);
        p[1] = std::uint8_t(c.g);
        p[2] = std::uint8_t(c.b);
        p[3] = 255;
      }
    // Drops the last picture's or sound block's buffers and clears every field, so the format and
    // size must be set again before new buffers are allocated.
    av_frame_unref(frame_);
    frame_->format = video_.codec->pix_fmt;
    frame_->width = spec_.width;
    frame_->height = spec_.height;
    int error = av_frame_get_buffer(frame_, 0);
    if (error < 0) return ffError("frame buffer", error);
    SwsContext* sws =
        sws_getContext(spec_.width, spec_.height, AV_PIX_FMT_RGBA, spec_.width, spec_.height,
                       video_.codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return "no converter";
    const std::uint8_t* source[1] = {rgba.data()};
    const int strides[1] = {spec_.width * 4};
    sws_scale(sws, source, strides, 0, spec_.height, frame_->data, frame_->linesize);
    sws_freeContext(sws);
    frame_->pts = index;
    return encode(video_, frame_);
  }

  std::string audioFrame(long first, int count) {
    av_frame_unref(frame_);
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = spec_.sampleRate;
    frame_->nb_samples = count;
    av_channel_layout_copy(&frame_->ch_layout, &audio_.codec->ch_layout);
    int error = av_frame_get_buffer(frame_, 0);
    if (error < 0) return ffError("sound buffer", error);
    for (int i = 0; i < count; ++i) {
      const double t = double(first + i) / spec_.sampleRate;  // s
      // Pitch is the rate at which the phase grows, so the 0.5 makes it 440 + toneRise * t. With a
      // rise of 400, at 1 s the factor is 640 but the pitch heard is 840 Hz.
      const float value =
          0.3f * float(std::sin(2.0 * M_PI * (440.0 + 0.5 * spec_.toneRise * t) * t));
      // The format is planar, so left and right are separate arrays, not alternating samples.
      reinterpret_cast<float*>(frame_->data[0])[i] = value;
      reinterpret_cast<float*>(frame_->data[1])[i] = value;
    }
    // Counted in samples, which matches the codec's time base of 1 / sampleRate.
    frame_->pts = first;
    return encode(audio_, frame_);
  }

  // Sends one frame, or null to flush, and writes every packet that is ready. One frame may yield
  // no packet or several.
  std::string encode(Track& track, AVFrame* frame) {
    int error = avcodec_send_frame(track.codec, frame);
    if (error < 0) return ffError("send frame", error);
    while ((error = avcodec_receive_packet(track.codec, packet_)) >= 0) {
      // Every picture lasts one frame, the last one too (an mp4 would otherwise end on the
      // last picture's start).
      if (&track == &video_ && packet_->duration <= 0) packet_->duration = 1;
      // The muxer may change a stream's time base when it writes the header, so times are
      // converted here: picture 5 at 1/10 s becomes 500 in a file that counts milliseconds.
      av_packet_rescale_ts(packet_, track.codec->time_base, track.stream->time_base);
      packet_->stream_index = track.stream->index;
      if ((error = av_interleaved_write_frame(format_, packet_)) < 0)
        return ffError("write", error);
    }
    // EAGAIN means the encoder wants another frame and EOF that it is drained; both are normal
    // ends of the loop.
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF) return ffError("receive packet", error);
    return {};
  }

  ClipSpec spec_;
  AVFormatContext* format_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  Track video_, audio_;
  int audioFrameSize_ = 1024;
};

}  // namespace

// The temporary Writer is destroyed before the caller goes on, so the file is already closed and
// can be cut or played.
std::string writeClip(const std::filesystem::path& file, const ClipSpec& spec) {
  return Writer().write(file, spec);
}

// The new size is rounded down: half of 1001 bytes leaves 500. A missing file throws.
void cutFile(const std::filesystem::path& file, double share) {
  std::filesystem::resize_file(file,
                               std::uintmax_t(double(std::filesystem::file_size(file)) * share));
}

}  // namespace videotest
