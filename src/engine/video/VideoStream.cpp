// FFmpeg behind VideoStream. FFmpeg's own log goes nowhere but into the reason of the call that
// failed: its last error line is kept and added to the message, so a failure reads as one line
// with FFmpeg's detail in it ("Invalid data found when processing input (moov atom not found)").
#include "engine/video/VideoStream.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/platform/FileBytes.h"
#include "engine/render/TextureData.h"
#include "host/Log.h"
#include "host/Texture.h"

namespace engine {
namespace {

// FFmpeg's last error-level line, for the reason of the call that failed.
struct FfmpegMessages {
  std::mutex mutex;
  std::string last;
};

FfmpegMessages& ffmpegMessages() {
  static FfmpegMessages messages;
  return messages;
}

void keepFfmpegLine(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 1;
  av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
  std::string text(line);
  // Drop the "[mov,mp4 @ 0x55…] " prefix and the newline: the reason names the file already.
  if (const auto at = text.find("] "); text.starts_with('[') && at != std::string::npos)
    text.erase(0, at + 2);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  std::lock_guard lock(ffmpegMessages().mutex);
  ffmpegMessages().last = std::move(text);
}

void takeOverFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(keepFfmpegLine);
  });
}

void forgetFfmpegLine() {
  std::lock_guard lock(ffmpegMessages().mutex);
  ffmpegMessages().last.clear();
}

// "what: FFmpeg's error text (its last log line)".
std::string failure(const std::string& what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  std::string reason = what + ": " + text;
  std::lock_guard lock(ffmpegMessages().mutex);
  if (!ffmpegMessages().last.empty() && ffmpegMessages().last != text)
    reason += " (" + ffmpegMessages().last + ")";
  ffmpegMessages().last.clear();
  return reason;
}

bool isAgain(int error) { return error == AVERROR(EAGAIN); }

// A decoder for one stream, on this thread only (no frame or slice threads), that fails on
// damaged data.
AVCodecContext* openDecoder(AVFormatContext* format, int index, const AVCodec* codec,
                            std::string& reason) {
  AVStream* stream = format->streams[index];
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) {
    reason = "out of memory for a decoder";
    return nullptr;
  }
  int error = avcodec_parameters_to_context(context, stream->codecpar);
  if (error >= 0) {
    context->pkt_timebase = stream->time_base;
    context->thread_count = 1;
    // Damage is reported, not painted over: a cutscene with a broken picture ends (and its scene
    // moves on) rather than showing garbage to its end.
    context->err_recognition |= AV_EF_EXPLODE;
    error = avcodec_open2(context, codec, nullptr);
  }
  if (error < 0) {
    reason = failure(std::string("cannot open its ") + codec->name + " decoder", error);
    avcodec_free_context(&context);
  }
  return context;
}

}  // namespace

std::unique_ptr<VideoStream> VideoStream::open(const std::string& path, std::string& reason) {
  takeOverFfmpegLog();
  forgetFfmpegLine();
  // FFmpeg opens the file itself, and would block on a named pipe or read a device forever:
  // only a regular file within the size a video may be is handed over.
  {
    const ReadOnlyFile file(path);
    std::string why;
    if (!file.isOpen())
      why = std::strerror(file.openError());
    else
      file.check(files::kVideo, why);
    if (!why.empty()) {
      reason = "cannot open it: " + why;
      return nullptr;
    }
  }
  std::unique_ptr<VideoStream> stream(new VideoStream);
  // Only the file protocol, named outright: nothing in the path can pick another protocol, and
  // nothing inside the file (a playlist, a reference) can reach beyond local files.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string target = "file:" + path;
  int error = avformat_open_input(&stream->format_, target.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (error < 0) {
    reason = failure("cannot open it", error);
    return nullptr;
  }
  AVFormatContext* format = stream->format_;
  if ((error = avformat_find_stream_info(format, nullptr)) < 0) {
    reason = failure("cannot read its streams", error);
    return nullptr;
  }

  const AVCodec* codec = nullptr;
  error = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (error == AVERROR_STREAM_NOT_FOUND) {
    reason = "it holds no video stream";
    return nullptr;
  }
  if (error < 0 || !codec) {
    reason = failure("no decoder for its video", error < 0 ? error : AVERROR_DECODER_NOT_FOUND);
    return nullptr;
  }
  stream->videoIndex_ = error;
  if (!(stream->video_ = openDecoder(format, stream->videoIndex_, codec, reason))) return nullptr;
  stream->width_ = stream->video_->width;
  stream->height_ = stream->video_->height;
  if (stream->width_ < 1 || stream->height_ < 1) {
    reason = "its video gives no picture size";
    return nullptr;
  }
  if (stream->width_ > host::Texture::kMaxSize || stream->height_ > host::Texture::kMaxSize) {
    reason = "its picture is " + std::to_string(stream->width_) + " x " +
             std::to_string(stream->height_) + " pixels; a texture holds at most " +
             std::to_string(host::Texture::kMaxSize) + " on a side";
    return nullptr;
  }

  // The main sound, if it has one that decodes; without it the picture still plays.
  const AVCodec* audioCodec = nullptr;
  error = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, stream->videoIndex_, &audioCodec, 0);
  if (error >= 0 && audioCodec) {
    std::string why;
    if (AVCodecContext* audio = openDecoder(format, error, audioCodec, why)) {
      stream->audio_ = audio;
      stream->audioIndex_ = error;
      stream->soundRate_ = audio->sample_rate == 44100 ? 44100 : 48000;
    } else {
      host::log::warning("video \"" + path + "\": plays without sound: " + why);
    }
  } else if (error != AVERROR_STREAM_NOT_FOUND) {
    host::log::warning("video \"" + path + "\": plays without sound: no decoder for it");
  }

  AVStream* video = format->streams[stream->videoIndex_];
  if (format->start_time != AV_NOPTS_VALUE)
    stream->start_ = double(format->start_time) / AV_TIME_BASE;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    stream->length_ = double(format->duration) / AV_TIME_BASE;
  else if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
    stream->length_ = double(video->duration) * av_q2d(video->time_base);
  stream->videoLength_ = video->duration != AV_NOPTS_VALUE && video->duration > 0
                             ? double(video->duration) * av_q2d(video->time_base)
                             : stream->length_;
  const AVRational rate = av_guess_frame_rate(format, video, nullptr);
  if (rate.num > 0 && rate.den > 0) stream->frameDuration_ = 1.0 / av_q2d(rate);

  stream->packet_ = av_packet_alloc();
  stream->frame_ = av_frame_alloc();
  if (!stream->packet_ || !stream->frame_) {
    reason = "out of memory for its frames";
    return nullptr;
  }
  return stream;
}

VideoStream::~VideoStream() {
  dropQueues();
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  sws_freeContext(scaler_);
  swr_free(&resampler_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);
}

void VideoStream::dropQueues() {
  for (AVPacket* p : videoPackets_) av_packet_free(&p);
  for (AVPacket* p : audioPackets_) av_packet_free(&p);
  videoPackets_.clear();
  audioPackets_.clear();
  queuedBytes_ = 0;
  for (Picture& picture : pictures_) av_frame_free(&picture.frame);
  pictures_.clear();
  av_frame_free(&due_);
}

void VideoStream::dropSoundPackets() {
  for (AVPacket* p : audioPackets_) {
    queuedBytes_ -= std::size_t(p->size);
    av_packet_free(&p);
  }
  audioPackets_.clear();
}

double VideoStream::secondsOf(std::int64_t timestamp, int streamIndex) const {
  return double(timestamp) * av_q2d(format_->streams[streamIndex]->time_base) - start_;
}

bool VideoStream::finished() const { return videoDrained_ && pictures_.empty(); }

bool VideoStream::advance(double clock, SoundSink* sink, std::string& reason) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  if (!sink) dropSoundPackets();
  int packets = 0;
  for (int steps = 0;; ++steps) {
    // Everything due by now: the newest wins. The very first picture counts as due at once, so
    // the texture never waits on a file whose video starts a little after zero.
    while (!pictures_.empty() && (pictures_.front().time <= clock || !anyDue_)) {
      av_frame_free(&due_);
      due_ = pictures_.front().frame;
      pictures_.pop_front();
      anyDue_ = true;
    }
    const bool needVideo = pictures_.empty() && !videoDrained_;
    const bool needAudio = sink && audio_ && !audioDrained_ && sink->wantsSound();
    if (!needVideo && !needAudio) return true;
    if (steps > 0 && std::chrono::steady_clock::now() >= deadline) return true;
    bool progressed = false;
    if (needVideo && !feedVideo(progressed, reason)) return false;
    if (needAudio && !feedAudio(*sink, clock, progressed, reason)) return false;
    if (progressed) continue;
    // Both decoders wait for packets.
    if (readEnded_ || packets >= kPacketBudget) return true;
    // Too much read ahead for the other decoder. The picture never waits on the sound (a device
    // that plays slower than the frames run would hold the video up for good): sound waiting
    // in the way is dropped. Otherwise wait until the picture has used some.
    if (queuedBytes_ >= kQueueBytesCap ||
        videoPackets_.size() + audioPackets_.size() >= kQueuePacketsCap) {
      if (!needVideo || audioPackets_.empty()) return true;
      dropSoundPackets();
    }
    if (!readPacket(sink != nullptr, reason)) return false;
    ++packets;
  }
}

bool VideoStream::readPacket(bool keepSound, std::string& reason) {
  const int error = av_read_frame(format_, packet_);
  if (error == AVERROR_EOF) {
    readEnded_ = true;
    return true;
  }
  if (error < 0) {
    reason = failure("cannot read it", error);
    return false;
  }
  std::deque<AVPacket*>* queue = nullptr;
  if (packet_->stream_index == videoIndex_)
    queue = &videoPackets_;
  else if (packet_->stream_index == audioIndex_ && keepSound)
    queue = &audioPackets_;
  if (!queue) {
    av_packet_unref(packet_);
    return true;
  }
  AVPacket* kept = av_packet_alloc();
  if (!kept) {
    av_packet_unref(packet_);
    reason = "out of memory for its packets";
    return false;
  }
  av_packet_move_ref(kept, packet_);
  queuedBytes_ += std::size_t(kept->size);
  queue->push_back(kept);
  return true;
}

bool VideoStream::feedVideo(bool& progressed, std::string& reason) {
  AVPacket* packet = nullptr;
  if (!videoPackets_.empty()) {
    packet = videoPackets_.front();
    videoPackets_.pop_front();
    queuedBytes_ -= std::size_t(packet->size);
  } else if (!(readEnded_ && !videoFlushed_)) {
    return true;  // waits for a packet
  }
  progressed = true;
  if (!packet) videoFlushed_ = true;  // a null packet: the end, drain what the decoder holds
  // Every frame is taken after each packet, so the decoder never refuses one as full.
  const int error = avcodec_send_packet(video_, packet);
  av_packet_free(&packet);
  if (error < 0 && error != AVERROR_EOF) {
    reason = failure("its video does not decode", error);
    return false;
  }
  return receiveVideo(reason);
}

bool VideoStream::receiveVideo(std::string& reason) {
  while (true) {
    const int error = avcodec_receive_frame(video_, frame_);
    if (isAgain(error)) return true;
    if (error == AVERROR_EOF) {
      videoDrained_ = true;
      return true;
    }
    if (error < 0) {
      reason = failure("its video does not decode", error);
      return false;
    }
    const std::int64_t stamp = frame_->best_effort_timestamp;
    const double time = stamp == AV_NOPTS_VALUE ? end_ : secondsOf(stamp, videoIndex_);
    const double duration =
        frame_->pkt_duration > 0
            ? double(frame_->pkt_duration) * av_q2d(format_->streams[videoIndex_]->time_base)
            : frameDuration_;
    AVFrame* kept = av_frame_alloc();
    if (!kept) {
      av_frame_unref(frame_);
      reason = "out of memory for its pictures";
      return false;
    }
    av_frame_move_ref(kept, frame_);
    pictures_.push_back(Picture{kept, time});
    end_ = std::max(end_, time + duration);
  }
}

bool VideoStream::feedAudio(SoundSink& sink, double clock, bool& progressed, std::string& reason) {
  AVPacket* packet = nullptr;
  if (!audioPackets_.empty()) {
    packet = audioPackets_.front();
    audioPackets_.pop_front();
    queuedBytes_ -= std::size_t(packet->size);
  } else if (!(readEnded_ && !audioFlushed_)) {
    return true;
  }
  progressed = true;
  const int error = avcodec_send_packet(audio_, packet);
  if (!packet) audioFlushed_ = true;
  av_packet_free(&packet);
  if (error < 0 && error != AVERROR_EOF) {
    reason = failure("its sound does not decode", error);
    return false;
  }
  return receiveAudio(sink, clock, reason);
}

bool VideoStream::receiveAudio(SoundSink& sink, double clock, std::string& reason) {
  while (true) {
    const int error = avcodec_receive_frame(audio_, frame_);
    if (isAgain(error)) return true;
    if (error == AVERROR_EOF) {
      audioDrained_ = true;
      sink.endOfSound();
      return true;
    }
    if (error < 0) {
      reason = failure("its sound does not decode", error);
      return false;
    }
    const bool ok = resample(sink, clock, reason);
    av_frame_unref(frame_);
    if (!ok) return false;
  }
}

bool VideoStream::resample(SoundSink& sink, double clock, std::string& reason) {
  const int channels = frame_->ch_layout.nb_channels;
  if (channels < 1 || frame_->sample_rate < 1) {
    reason = "its sound has no channels or no sample rate";
    return false;
  }
  if (!resampler_ || frame_->format != resamplerFormat_ || frame_->sample_rate != resamplerRate_ ||
      channels != resamplerChannels_) {
    swr_free(&resampler_);
    AVChannelLayout in{};
    if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in, channels);
    else
      av_channel_layout_copy(&in, &frame_->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int error =
        swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, soundRate_, &in,
                            AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (error >= 0) error = swr_init(resampler_);
    if (error < 0) {
      swr_free(&resampler_);
      reason = failure("cannot convert its sound", error);
      return false;
    }
    resamplerFormat_ = frame_->format;
    resamplerRate_ = frame_->sample_rate;
    resamplerChannels_ = channels;
  }
  const int room = swr_get_out_samples(resampler_, frame_->nb_samples);
  if (room < 0) {
    reason = failure("cannot convert its sound", room);
    return false;
  }
  samples_.resize(std::size_t(room) * 2);
  auto* out = reinterpret_cast<std::uint8_t*>(samples_.data());
  const int frames =
      swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(frame_->extended_data),
                  frame_->nb_samples);
  if (frames < 0) {
    reason = failure("cannot convert its sound", frames);
    return false;
  }
  const std::int64_t stamp = frame_->best_effort_timestamp;
  const double time = stamp == AV_NOPTS_VALUE ? soundEnd_ : secondsOf(stamp, audioIndex_);
  soundEnd_ = time + double(frame_->nb_samples) / frame_->sample_rate;
  if (frames > 0) sink.pushSound(samples_.data(), frames, time, clock);
  return true;
}

bool VideoStream::takePicture(host::TextureData& texture, std::string& reason) {
  if (!due_) return true;
  AVFrame* picture = due_;
  due_ = nullptr;
  const int width = texture.width, height = texture.height;
  bool ok = picture->width > 0 && picture->height > 0 && width > 0 && height > 0 &&
            texture.pixels.size() == std::size_t(width) * std::size_t(height) * 4;
  if (ok) {
    scaler_ = sws_getCachedContext(scaler_, picture->width, picture->height,
                                   AVPixelFormat(picture->format), width, height, AV_PIX_FMT_RGBA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    ok = scaler_ != nullptr;
  }
  if (ok) {
    // Written bottom row first: the texture's row 0 is the picture's last row.
    std::uint8_t* rows[4] = {texture.pixels.data() + std::size_t(height - 1) * width * 4};
    int strides[4] = {-width * 4};
    ok = sws_scale(scaler_, picture->data, picture->linesize, 0, picture->height, rows, strides) ==
         height;
  }
  if (!ok) {
    const char* name = av_get_pix_fmt_name(AVPixelFormat(picture->format));
    reason = "cannot convert its picture (" + std::to_string(picture->width) + " x " +
             std::to_string(picture->height) + ", " + (name ? name : "unknown format") + ")";
  } else {
    ++texture.pixelVersion;
  }
  av_frame_free(&picture);
  return ok;
}

bool VideoStream::rewind(std::string& reason) {
  forgetFfmpegLine();
  const std::int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
  const int error = av_seek_frame(format_, -1, start, AVSEEK_FLAG_BACKWARD);
  if (error < 0) {
    reason = failure("cannot go back to its start", error);
    return false;
  }
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  swr_free(&resampler_);
  dropQueues();
  end_ = 0;
  soundEnd_ = 0;
  anyDue_ = false;
  readEnded_ = false;
  videoFlushed_ = videoDrained_ = false;
  audioFlushed_ = audioDrained_ = false;
  return true;
}

}  // namespace engine
