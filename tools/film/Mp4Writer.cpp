/*
 * Turns drawn RGBA pictures and one whole 16-bit sound track into an MP4 through FFmpeg. Opening
 * sets up both encoders and resamples the sound to planar float before the header is written; each
 * picture is then flipped, converted, encoded and followed by the sound that belongs under it.
 * Finishing writes the leftover sound, drains both encoders and closes the file. Both tracks pass
 * through one encode step that shares a single packet, and two counters, pictures and samples
 * written, give the timestamps. The calls must come in the order open, addPicture for each
 * picture, then finish once.
 */
#include "Mp4Writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace film {

namespace {

constexpr int kSoundRate = 48000;  // Hz, what the AAC track is written at
constexpr int kSoundBitRate = 128000;

std::string failure(const char* step, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return std::string(step) + ": " + text;
}

}  // namespace

// Each early return destroys the half-built writer, whose destructor frees what exists so far.
// Status starts as Failed, so only the two missing-encoder branches have to change it.
std::unique_ptr<Mp4Writer> Mp4Writer::open(const std::filesystem::path& file,
                                           const Mp4Settings& settings, Status& status,
                                           std::string& error) {
  std::unique_ptr<Mp4Writer> writer(new Mp4Writer);
  status = Status::Failed;
  // The format is named outright because the caller's temporary name ends in ".part", which tells
  // FFmpeg nothing about the container.
  int result = avformat_alloc_output_context2(&writer->format_, nullptr, "mp4", file.c_str());
  if (result < 0 || !writer->format_) {
    error = failure("cannot set up the MP4 muxer", result < 0 ? result : AVERROR_MUXER_NOT_FOUND);
    return nullptr;
  }
  // The order matters: both streams must exist before the header is written, and convertSound
  // reads the channel layout that openAudio sets.
  if (!writer->openVideo(settings, status, error) || !writer->openAudio(settings, status, error) ||
      !writer->convertSound(settings, error))
    return nullptr;
  writer->packet_ = av_packet_alloc();
  if (!writer->packet_) {
    error = "cannot allocate a packet";
    return nullptr;
  }
  // The file is created only now, so a missing encoder is reported before anything touches the
  // disk.
  result = avio_open(&writer->format_->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = failure(("cannot open " + file.string() + " for writing").c_str(), result);
    return nullptr;
  }
  // The index goes to the front once the file is complete (the muxer moves it there).
  AVDictionary* options = nullptr;
  result = av_dict_set(&options, "movflags", "+faststart", 0);
  if (result >= 0) result = avformat_write_header(writer->format_, &options);
  // Writing the header leaves unrecognised options in the dictionary, so it is freed on success
  // and failure alike.
  av_dict_free(&options);
  if (result < 0) {
    error = failure("cannot write the MP4 header", result);
    return nullptr;
  }
  writer->headerWritten_ = true;
  status = Status::Ok;
  return writer;
}

bool Mp4Writer::openVideo(const Mp4Settings& settings, Status& status, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) {
    status = Status::Unavailable;
    error = "this FFmpeg has no H.264 encoder (libx264)";
    return false;
  }
  videoStream_ = avformat_new_stream(format_, nullptr);
  video_ = avcodec_alloc_context3(codec);
  picture_ = av_frame_alloc();
  if (!videoStream_ || !video_ || !picture_) {
    error = "cannot allocate the video stream";
    return false;
  }
  video_->width = settings.width;
  video_->height = settings.height;
  // One tick is one picture, so a picture's timestamp is simply its number: at 25 fps picture 50
  // stands at 2 s.
  video_->time_base = AVRational{1, settings.fps};
  video_->framerate = AVRational{settings.fps, 1};
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  video_->gop_size = 2 * settings.fps;  // a key picture every 2 s
  // MP4 keeps the codec's setup data in its header instead of repeating it in the stream; the
  // encoder has to know this before it is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Quick to make and good to look at for a picture this small.
  int result = av_opt_set(video_->priv_data, "preset", "veryfast", 0);
  if (result >= 0) result = av_opt_set(video_->priv_data, "crf", "20", 0);
  if (result < 0) {
    error = failure("cannot set the H.264 encoder's options", result);
    return false;
  }
  result = avcodec_open2(video_, codec, nullptr);
  if (result < 0) {
    error = failure("cannot open the H.264 encoder", result);
    return false;
  }
  // Copied after the encoder is opened, since opening is what fills in the setup data the header
  // needs.
  result = avcodec_parameters_from_context(videoStream_->codecpar, video_);
  if (result < 0) {
    error = failure("cannot describe the video stream", result);
    return false;
  }
  // Only a wish: the muxer may choose another time base when the header is written, which is why
  // encode rescales every packet.
  videoStream_->time_base = video_->time_base;
  picture_->format = video_->pix_fmt;
  picture_->width = video_->width;
  picture_->height = video_->height;
  // The buffer is sized from the format, width and height, so these are set first.
  result = av_frame_get_buffer(picture_, 0);
  if (result < 0) {
    error = failure("cannot allocate a picture", result);
    return false;
  }
  return true;
}

bool Mp4Writer::openAudio(const Mp4Settings& settings, Status& status, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) {
    status = Status::Unavailable;
    error = "this FFmpeg has no AAC encoder";
    return false;
  }
  audioStream_ = avformat_new_stream(format_, nullptr);
  audio_ = avcodec_alloc_context3(codec);
  soundFrame_ = av_frame_alloc();
  if (!audioStream_ || !audio_ || !soundFrame_) {
    error = "cannot allocate the sound stream";
    return false;
  }
  audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = kSoundRate;
  audio_->bit_rate = kSoundBitRate;
  audio_->time_base = AVRational{1, kSoundRate};
  av_channel_layout_default(&audio_->ch_layout, settings.soundChannels);
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int result = avcodec_open2(audio_, codec, nullptr);
  if (result < 0) {
    error = failure("cannot open the AAC encoder", result);
    return false;
  }
  result = avcodec_parameters_from_context(audioStream_->codecpar, audio_);
  if (result < 0) {
    error = failure("cannot describe the sound stream", result);
    return false;
  }
  audioStream_->time_base = audio_->time_base;
  soundFrame_->format = audio_->sample_fmt;
  soundFrame_->sample_rate = audio_->sample_rate;
  // A frame size of 0 means the encoder takes any count, and 1024 is used then. addSoundUntil has
  // the same fallback, so its counts fit this buffer.
  soundFrame_->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
  result = av_channel_layout_copy(&soundFrame_->ch_layout, &audio_->ch_layout);
  if (result >= 0) result = av_frame_get_buffer(soundFrame_, 0);
  if (result < 0) {
    error = failure("cannot allocate a sound frame", result);
    return false;
  }
  return true;
}

// Converts the whole track in one go, so a second of 22050 Hz input becomes about 48000 floats per
// channel.
bool Mp4Writer::convertSound(const Mp4Settings& settings, std::string& error) {
  const int channels = settings.soundChannels;
  // Samples per channel: 44100 interleaved values in stereo are 22050 frames. The max keeps a
  // channel count of 0 from dividing by zero.
  const int inFrames = int(settings.sound.size() / std::size_t(std::max(channels, 1)));
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  SwrContext* resampler = nullptr;
  int result = swr_alloc_set_opts2(&resampler, &audio_->ch_layout, AV_SAMPLE_FMT_FLTP, kSoundRate,
                                   &layout, AV_SAMPLE_FMT_S16, settings.soundRate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  if (result >= 0) result = swr_init(resampler);
  if (result < 0) {
    swr_free(&resampler);
    error = failure("cannot set up the sound's resampler", result);
    return false;
  }
  const int capacity = swr_get_out_samples(resampler, inFrames);
  if (capacity < 0) {
    swr_free(&resampler);
    error = failure("cannot size the resampled sound", capacity);
    return false;
  }
  // The first conversion may fill up to capacity; the extra 4096 is room for the flush below,
  // which starts where the first one stopped.
  planes_.assign(std::size_t(channels), std::vector<float>(std::size_t(capacity) + 4096));
  std::vector<std::uint8_t*> out;
  for (auto& plane : planes_) out.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
  const auto* in = reinterpret_cast<const std::uint8_t*>(settings.sound.data());
  int made = swr_convert(resampler, out.data(), capacity, &in, inFrames);
  if (made >= 0) {
    // What the resampler still holds.
    for (auto& p : out) p += std::size_t(made) * sizeof(float);
    // Null input asks for the samples held back by the filter; without this call the end of the
    // track would be lost.
    const int rest = swr_convert(resampler, out.data(), 4096, nullptr, 0);
    made = rest < 0 ? rest : made + rest;
  }
  swr_free(&resampler);
  if (made < 0) {
    error = failure("cannot resample the sound", made);
    return false;
  }
  // Cuts the unused tail, because addSoundUntil takes a plane's size as the track's length.
  for (auto& plane : planes_) plane.resize(std::size_t(made));
  return true;
}

// Works at any stage of opening, as FFmpeg's free functions accept null. The streams belong to
// format_ and go with it.
Mp4Writer::~Mp4Writer() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&picture_);
  av_frame_free(&soundFrame_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  if (format_) {
    if (format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

bool Mp4Writer::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, const char* what,
                       std::string& error) {
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) {
    error = failure((std::string("cannot encode ") + what).c_str(), result);
    return false;
  }
  // One frame may give no packet or several. EAGAIN means the encoder wants more input, EOF that
  // it is drained after a null frame.
  for (;;) {
    result = avcodec_receive_packet(codec, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      error = failure((std::string("cannot encode ") + what).c_str(), result);
      return false;
    }
    // For example, if the muxer chose 1/12800 for 25 fps, timestamp 3 becomes 1536.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    result = av_interleaved_write_frame(format_, packet_);  // takes the packet's data
    if (result < 0) {
      error = failure((std::string("cannot write ") + what + " to the file").c_str(), result);
      return false;
    }
  }
}

bool Mp4Writer::addPicture(const engine::Image& frame, std::string& error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() != std::size_t(frame.width) * std::size_t(frame.height) * 4) {
    error = "a drawn frame has no pixels";
    return false;
  }
  scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height, AV_PIX_FMT_RGBA, video_->width,
                                 video_->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
  if (!scaler_) {
    error = "cannot set up the picture's conversion to yuv420p";
    return false;
  }
  // The encoder may still hold a reference to the last picture's buffer; this swaps in a fresh one
  // then, so pictures waiting to be encoded aren't overwritten.
  int result = av_frame_make_writable(picture_);
  if (result < 0) {
    error = failure("cannot reuse the picture", result);
    return false;
  }
  // The frame's rows run bottom-up: start at the top row and step backwards.
  const int stride = frame.width * 4;
  // At 640 by 360 a row is 2560 bytes, so the top row starts at byte 359 * 2560 = 919040.
  const std::uint8_t* top = frame.rgba.data() + std::size_t(frame.height - 1) * stride;
  const int strides[1] = {-stride};
  result = sws_scale(scaler_, &top, strides, 0, frame.height, picture_->data, picture_->linesize);
  if (result <= 0) {
    error = failure("cannot convert a picture to yuv420p", result < 0 ? result : AVERROR_BUG);
    return false;
  }
  picture_->pts = pictures_++;
  if (!encode(video_, videoStream_, picture_, "a picture", error)) return false;
  // The end of this picture in sound samples, since pictures_ has already moved on: at 25 fps the
  // first ends at 1920, the second at 3840.
  const std::int64_t end = av_rescale_q(pictures_, video_->time_base, audio_->time_base);
  return addSoundUntil(end, error);
}

bool Mp4Writer::addSoundUntil(std::int64_t sample, std::string& error) {
  const auto total = std::int64_t(planes_.empty() ? 0 : planes_[0].size());
  // Lets finish pass INT64_MAX to mean the whole track.
  sample = std::min(sample, total);
  while (soundWritten_ < sample) {
    // Limited by the track's end, not by the requested sample, so only the last frame can be
    // short. With frames of 1024 and a request for 1920, two frames go out and soundWritten_
    // reaches 2048, a little ahead of the picture.
    const int count = int(std::min<std::int64_t>(audio_->frame_size > 0 ? audio_->frame_size : 1024,
                                                 total - soundWritten_));
    // Done before nb_samples is set, because a replacement buffer is sized by the frame's present
    // count.
    int result = av_frame_make_writable(soundFrame_);
    if (result < 0) {
      error = failure("cannot reuse the sound frame", result);
      return false;
    }
    soundFrame_->nb_samples = count;
    for (std::size_t c = 0; c < planes_.size(); ++c)
      std::copy_n(planes_[c].data() + soundWritten_, count,
                  reinterpret_cast<float*>(soundFrame_->data[c]));
    soundFrame_->pts = soundWritten_;
    soundWritten_ += count;
    if (!encode(audio_, audioStream_, soundFrame_, "the sound", error)) return false;
  }
  return true;
}

// The remaining sound must go in before the encoders are drained, as a drained encoder takes no
// more frames. A track longer than the pictures is written to its end.
bool Mp4Writer::finish(std::string& error) {
  if (!addSoundUntil(INT64_MAX, error) ||
      !encode(video_, videoStream_, nullptr, "a picture", error) ||
      !encode(audio_, audioStream_, nullptr, "the sound", error))
    return false;
  // The index is written and moved to the front here, so the file must still be open.
  int result = av_write_trailer(format_);
  if (result < 0) {
    error = failure("cannot finish the MP4 (its index)", result);
    return false;
  }
  // Closing flushes buffered bytes, so a late write error shows up here. It also clears pb, which
  // keeps the destructor from closing it again.
  result = avio_closep(&format_->pb);
  if (result < 0) {
    error = failure("cannot close the MP4", result);
    return false;
  }
  return true;
}

}  // namespace film
