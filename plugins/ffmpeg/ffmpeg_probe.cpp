// FFmpeg's own libraries reading a media file's format section. A library of its own, loaded at
// the first probe: linking FFmpeg into the plugin would load its whole tree of codecs (some 150
// libraries) at every start of the program.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <cstdio>

using ProbeField = void (*)(void *context, const char *key, const char *value);

// Calls `field` for each value FFprobe would print in the format section; 0 when the file was
// read, -1 when it could not be opened.
extern "C" __attribute__((visibility("default"))) int sonivra_ffmpeg_probe(const char *input, const char *whitelist,
                                                                          ProbeField field, void *context)
{
    av_log_set_level(AV_LOG_QUIET);
    AVDictionary *options = nullptr;
    if (whitelist && *whitelist)
        av_dict_set(&options, "protocol_whitelist", whitelist, 0);
    AVFormatContext *format = nullptr;
    const int opened = avformat_open_input(&format, input, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        char text[64];
        field(context, "filename", input);
        std::snprintf(text, sizeof text, "%u", format->nb_streams);
        field(context, "nb_streams", text);
        field(context, "format_name", format->iformat->name);
        if (format->duration != AV_NOPTS_VALUE) {
            std::snprintf(text, sizeof text, "%f", double(format->duration) / AV_TIME_BASE);
            field(context, "duration", text);
        }
        if (format->start_time != AV_NOPTS_VALUE) {
            std::snprintf(text, sizeof text, "%f", double(format->start_time) / AV_TIME_BASE);
            field(context, "start_time", text);
        }
        if (format->bit_rate > 0) {
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(format->bit_rate));
            field(context, "bit_rate", text);
        }
        // The tags, as FFprobe prints them: "TAG:title" and so on (the container's; Ogg keeps
        // its comments on the sound stream, so those count when the container has none).
        const AVDictionary *tags = format->metadata;
        for (unsigned i = 0; (!tags || av_dict_count(tags) == 0) && i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                tags = format->streams[i]->metadata;
        }
        const AVDictionaryEntry *tag = nullptr;
        while ((tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX))) {
            char key[96];
            std::snprintf(key, sizeof key, "TAG:%s", tag->key);
            field(context, key, tag->value);
        }
    }
    avformat_close_input(&format);
    return 0;
}
