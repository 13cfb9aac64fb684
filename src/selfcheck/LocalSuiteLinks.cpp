#include "LocalSuite.h"

#include "BrisError.h"
#include "FixtureEngine.h"
#include "Fixtures.h"
#include "LocalSuiteSamples.h"
#include "Storage.h"
#include "TestAudio.h"
#include "TextFormatting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace LocalSuiteSamples;

namespace {

const QString youtubeSample = u"jNQXAC9IVRw"_s;

QJsonObject remoteFormat(const QString& id, const QString& vcodec, int width, int height)
{
    return { { u"format_id"_s, id }, { u"url"_s, u"https://video.example/"_s + id + u".mp4"_s }, { u"ext"_s, u"mp4"_s },
        { u"vcodec"_s, vcodec }, { u"acodec"_s, u"aac"_s }, { u"width"_s, width }, { u"height"_s, height } };
}

QString shortID(const QString& id)
{
    return id.size() > 24 ? id.left(24) + u"…"_s : id;
}

} // namespace

void LocalSuite::checkLinks()
{
    for (const QString& link :
        { u"https://youtu.be/jNQXAC9IVRw?t=42"_s, u"https://www.youtube.com/watch?v=jNQXAC9IVRw&list=PLBrisomarQA"_s,
            u"https://music.youtube.com/watch?v=jNQXAC9IVRw&feature=share"_s,
            u"https://www.youtube.com/shorts/jNQXAC9IVRw"_s })
        m_log.record(m_rules.youtubeID(link) == youtubeSample, u"URL permitida"_s, link);

    for (const QString& link :
        { u"file:///etc/passwd?v=jNQXAC9IVRw"_s, u"https://www.youtube.com.brisomar-qa.example/watch?v=jNQXAC9IVRw"_s,
            u"https://user:secret@www.youtube.com/watch?v=jNQXAC9IVRw"_s,
            u"https://www.youtube.com/embed/../watch?v=jNQXAC9IVRw"_s,
            u"https://www.youtube.com:8443/watch?v=jNQXAC9IVRw"_s, u"https://youtu.be/jNQXAC9IVRw;rm -rf ~"_s })
        m_log.record(!m_rules.youtubeID(link), u"URL inválida rechazada"_s, link);

    const QList<std::pair<QString, MediaPlatform>> social = {
        { u"https://www.facebook.com/watch/?v=10153231379946729"_s, MediaPlatform::facebook },
        { u"https://fb.watch/BrisomarQA/"_s, MediaPlatform::facebook },
        { u"https://www.facebook.com/reel/1195289147628387"_s, MediaPlatform::facebook },
        { u"https://www.instagram.com/p/C1a2B3c4D5e/"_s, MediaPlatform::instagram },
        { u"https://www.instagram.com/reel/C1a2B3c4D5e/"_s, MediaPlatform::instagram },
        { u"https://instagram.com/reels/C1a2B3c4D5e"_s, MediaPlatform::instagram },
        { u"https://x.com/BrisomarQA/status/1234567890123456789"_s, MediaPlatform::twitter },
        { u"https://twitter.com/BrisomarQA/status/1234567890123456789?s=20"_s, MediaPlatform::twitter },
        { u"https://mobile.twitter.com/i/web/status/1234567890123456789/video/1"_s, MediaPlatform::twitter },
    };
    for (const auto& [link, platform] : social) {
        const std::optional<MediaLink> made = m_rules.mediaLink(link);
        m_log.record(made && made->platform() == platform, u"Enlace social reconocido"_s, title(platform));
    }

    for (const QString& link : { u"https://www.instagram.com/brisomar.qa/"_s, u"https://x.com/BrisomarQA"_s,
             u"https://www.instagram.com.brisomar-qa.example/p/C1a2B3c4D5e/"_s,
             u"https://user@x.com/BrisomarQA/status/1234567890123456789"_s,
             u"https://www.facebook.com:8443/watch/?v=10153231379946729"_s,
             u"https://www.instagram.com/p/%43%31a2B3c4D5e/"_s,
             u"https://www.instagram.com/brisomar.qa/../p/C1a2B3c4D5e/"_s, u"https://www.facebook.com/BrisomarQA"_s })
        m_log.record(!m_rules.mediaLink(link), u"Perfil o enlace ajeno rechazado"_s, link);

    const std::optional<MediaLink> former
        = m_rules.mediaLink(u"https://twitter.com/BrisomarQA/status/1234567890123456789?s=20&t=Brisomar"_s);
    const std::optional<MediaLink> current
        = m_rules.mediaLink(u"https://x.com/BrisomarQA/status/1234567890123456789"_s);
    m_log.record(former && current && former == current && !current->url().contains(u'?'),
        u"X y Twitter normalizan al mismo origen sin tracking"_s, current ? current->url() : u"rechazado"_s);
}

void LocalSuite::checkParser()
{
    const QString post = canonical(u"https://www.instagram.com/p/BrisomarQA1/"_s);
    const QJsonObject carousel { { u"_type"_s, u"playlist"_s }, { u"id"_s, u"BrisomarQA1"_s },
        { u"extractor"_s, u"instagram"_s }, { u"webpage_url"_s, post },
        { u"entries"_s,
            QJsonArray { instagramEntry(u"3100000001"_s, post, 8, { remoteFormat(u"a"_s, u"h264"_s, 720, 1280) }),
                instagramEntry(u"3100000002"_s, post, 5, { remoteFormat(u"b"_s, u"h264"_s, 720, 1280) }) } } };
    const QList<VideoInfo> clips = VideoInfo::parseAll(json(carousel), *MediaLink::make(post));
    const bool apart = clips.size() == 2 && clips[0].id == u"3100000001"_s && clips[1].id == u"3100000002"_s;
    const bool address = std::all_of(clips.cbegin(), clips.cend(),
        [&](const VideoInfo& clip) { return clip.url() == post && clip.platform() == MediaPlatform::instagram; });
    m_log.record(apart && address, u"Carrusel distingue videos y conserva URL pública"_s,
        u"%1 videos · %2"_s.arg(clips.size()).arg(post));

    QJsonObject redirected = instagramEntry(u"3100000003"_s, post, 8, { remoteFormat(u"a"_s, u"h264"_s, 720, 1280) });
    redirected.insert(u"extractor"_s, u"Generic"_s);
    redirected.insert(u"extractor_key"_s, u"Generic"_s);
    QString refusal;
    try {
        VideoInfo::parseAll(json(redirected), *MediaLink::make(post));
    } catch (const BrisError& error) {
        refusal = error.errorDescription();
    }
    m_log.record(!refusal.isEmpty(), u"Redirección a otro proveedor rechazada"_s, refusal);

    const VideoInfo onInstagram = sampleVideo(
        MediaPlatform::instagram, u"555000111"_s, u"https://www.instagram.com/p/BrisomarQA3/"_s, u"Mismo id"_s);
    const VideoInfo onFacebook = sampleVideo(
        MediaPlatform::facebook, u"555000111"_s, u"https://www.facebook.com/watch/?v=555000111"_s, u"Mismo id"_s);
    const DownloadProfile profile = Fixtures::audioProfile(AudioFormat::mp3, 128);
    const bool separate = onInstagram.storageID() != onFacebook.storageID()
        && Storage::jobKey(DownloadJob::make(onInstagram, profile, m_downloads, JobState::queued, false))
            != Storage::jobKey(DownloadJob::make(onFacebook, profile, m_downloads, JobState::queued, false));
    m_log.record(separate, u"IDs iguales entre redes no mezclan caché ni descargas"_s,
        shortID(onInstagram.storageID()) + u" ≠ "_s + shortID(onFacebook.storageID()));

    // A record as the first version wrote it: the video knows nothing of platforms.
    const QJsonObject firstVersion { { u"id"_s, u"8F1C7E2A-0B4D-4C3E-9A5F-6D7E8F9A0B1C"_s },
        { u"video"_s,
            QJsonObject { { u"id"_s, youtubeSample }, { u"title"_s, u"Me at the zoo"_s }, { u"author"_s, u"jawed"_s },
                { u"duration"_s, 19 },
                { u"formats"_s,
                    QJsonArray { QJsonObject { { u"height"_s, 240 }, { u"width"_s, 320 },
                        { u"codec"_s, u"avc1.42001E"_s }, { u"hasAudio"_s, true } } } } } },
        { u"profile"_s, Fixtures::audioProfile(AudioFormat::mp3).toJson() }, { u"folder"_s, m_downloads },
        { u"state"_s, u"completed"_s }, { u"progress"_s, 1 }, { u"detail"_s, u"Guardado"_s },
        { u"created"_s, 700000000.5 }, { u"path"_s, m_downloads + u"/Me at the zoo.mp3"_s }, { u"bytes"_s, 305000 },
        { u"reusedOriginal"_s, false } };
    const std::optional<QList<DownloadJob>> history
        = DownloadJob::decodeHistory(QJsonDocument(QJsonArray { firstVersion }).toJson());
    const bool kept = history && history->size() == 1 && history->first().video.platform() == MediaPlatform::youtube
        && history->first().video.validSource() && history->first().video.storageID() == youtubeSample;
    m_log.record(kept, u"Historial 1.0 conserva identidad y ubicación de originales"_s,
        kept ? QDir(m_engine->paths().cache()).filePath(youtubeSample) : u"ilegible"_s);

    // No duration, and renditions without codec or height: the entry's own size stands in.
    const QString reel = canonical(u"https://www.instagram.com/reel/BrisomarQA4/"_s);
    QJsonObject bare { { u"id"_s, u"3100000004"_s }, { u"title"_s, u"Reel sin datos"_s },
        { u"extractor"_s, u"instagram"_s }, { u"webpage_url"_s, reel }, { u"width"_s, 720 }, { u"height"_s, 1280 },
        { u"formats"_s,
            QJsonArray { QJsonObject { { u"format_id"_s, u"dash-1"_s }, { u"url"_s, u"https://video.example/1"_s } },
                QJsonObject { { u"format_id"_s, u"dash-2"_s }, { u"url"_s, u"https://video.example/2"_s } } } } };
    const VideoInfo unconfirmed = VideoInfo::parseAll(json(bare), *MediaLink::make(reel)).first();
    // The length is confirmed by measuring what was saved.
    seedOriginal(unconfirmed);
    const DownloadJob confirmed = save(unconfirmed, Fixtures::audioProfile(AudioFormat::mp3, 128));
    const bool keeps = unconfirmed.formats.size() == 2 && unconfirmed.duration == 0
        && unconfirmed.heights(VideoContainer::mp4) == QList<qint64> { 720 }
        && std::abs(confirmed.video.duration - TestAudio::seconds) <= TestAudio::tolerance;
    m_log.record(keeps, u"Instagram sin duración ni códec conserva formatos y confirma al descargar"_s,
        u"%1 formatos · %2p · %3 al descargar"_s.arg(unconfirmed.formats.size())
            .arg(unconfirmed.heights(VideoContainer::mp4).value(0))
            .arg(timeString(confirmed.video.duration)));
}

void LocalSuite::checkNames()
{
    const QJsonObject portrait { { u"id"_s, youtubeSample }, { u"title"_s, u"Short"_s },
        { u"extractor"_s, u"youtube"_s }, { u"duration"_s, 30 },
        { u"formats"_s, QJsonArray { remoteFormat(u"137"_s, u"avc1.640028"_s, 1080, 1920) } } };
    const QList<qint64> offered
        = VideoInfo::parseAll(json(portrait), *MediaLink::make(u"https://www.youtube.com/shorts/jNQXAC9IVRw"_s))
              .first()
              .heights(VideoContainer::mp4);
    m_log.record(offered == QList<qint64> { 1080 }, u"Shorts usa el lado corto para la resolución"_s,
        u"1080×1920 → %1p"_s.arg(offered.value(0)));

    const QString hostile = safeName(u"../../etc/passwd/:\\nombre"_s);
    const QString bounded = safeName(QString(400, u'ñ') + u".mp3"_s);
    const qsizetype bytes = bounded.toUtf8().size();
    m_log.record(!hostile.contains(u'/') && !hostile.isEmpty() && bytes <= 160 && bytes > 0,
        u"Nombres seguros y acotados"_s, u"%1 · %2 bytes"_s.arg(hostile).arg(bytes));
}
