#include "LocalSuite.h"

#include "AppModel.h"
#include "BrisError.h"
#include "FileSystem.h"
#include "FixtureEngine.h"
#include "Fixtures.h"
#include "ModelWait.h"
#include "OriginalRecord.h"
#include "SocialValidation.h"
#include "Storage.h"
#include "TestAudio.h"
#include "TextFormatting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString youtubeSample = u"jNQXAC9IVRw"_s;
const QString modelPost = u"https://www.instagram.com/p/BrisomarQA2/"_s;
const QString otherLink = u"https://x.com/BrisomarQA/status/1234567890123456789"_s;
// Engine checks and conversions of a few seconds of media end well within this.
constexpr auto modelLimit = 180s;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject remoteFormat(const QString& id, const QString& vcodec, int width, int height)
{
    return { { u"format_id"_s, id }, { u"url"_s, u"https://video.example/"_s + id + u".mp4"_s }, { u"ext"_s, u"mp4"_s },
        { u"vcodec"_s, vcodec }, { u"acodec"_s, u"aac"_s }, { u"width"_s, width }, { u"height"_s, height } };
}

QJsonObject instagramEntry(const QString& id, const QString& address, double duration, const QJsonArray& formats)
{
    return { { u"id"_s, id }, { u"title"_s, u"Clip "_s + id }, { u"extractor"_s, u"instagram"_s },
        { u"extractor_key"_s, u"Instagram"_s }, { u"webpage_url"_s, address }, { u"duration"_s, duration },
        { u"formats"_s, formats } };
}

QString canonical(const QString& link)
{
    return MediaLink::make(link)->url();
}

VideoInfo sampleVideo(MediaPlatform platform, const QString& id, const QString& link, const QString& title)
{
    return VideoInfo { id, title, u"Brisomar"_s, TestAudio::seconds, { VideoFormat { 360, 640, u"h264"_s, true, {} } },
        platform, canonical(link), std::nullopt };
}

QString expectedCodec(AudioFormat format)
{
    switch (format) {
    case AudioFormat::mp3:
        return u"mp3"_s;
    case AudioFormat::m4a:
    case AudioFormat::original: // the cached original is the AAC made from the test sound
        return u"aac"_s;
    case AudioFormat::opus:
        return u"opus"_s;
    case AudioFormat::flac:
        return u"flac"_s;
    case AudioFormat::wav:
        return u"pcm_s16le"_s;
    }
    return {};
}

QString shortID(const QString& id)
{
    return id.size() > 24 ? id.left(24) + u"…"_s : id;
}

} // namespace

LocalSuite::LocalSuite(std::shared_ptr<FixtureEngine> engine, const QString& root, CheckLog& log, RulesUnderTest rules,
    SuiteSupport::Printer print)
    : m_engine(std::move(engine))
    , m_root(root)
    , m_log(log)
    , m_rules(std::move(rules))
    , m_print(std::move(print))
    , m_downloads(m_root.filePath(u"Downloads"_s))
{
}

LocalSuite::~LocalSuite() = default;

void LocalSuite::run()
{
    checkLinks();
    prepareAudio();
    checkParser();
    checkSocialAudio();
    openModel();
    checkModelLinks();
    checkRealEngine();
    checkNames();
    checkConversions();
    checkQueue();
    checkCancellation();
    checkCache();
    m_model.reset();
}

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

void LocalSuite::prepareAudio()
{
    FileSystem::makeDirectories(m_downloads);
    const QString wav = file(u"test-audio.wav"_s);
    QFile out(wav);
    const QByteArray sound = TestAudio::wav();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(sound) != sound.size() || !out.flush())
        throw SystemError(u"No se pudo escribir %1 (%2)."_s.arg(wav, out.errorString()));
    out.close();
    m_original = file(u"test-audio.m4a"_s);
    m_engine->tools().run(u"ffmpeg"_s,
        { u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s, u"-i"_s, wav, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s,
            m_original },
        std::make_shared<Cancellation>(), 120);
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

void LocalSuite::checkSocialAudio()
{
    const QList<std::pair<MediaPlatform, QString>> links = {
        { MediaPlatform::facebook, u"https://www.facebook.com/watch/?v=4200000001"_s },
        { MediaPlatform::instagram, u"https://www.instagram.com/reel/BrisomarAudio/"_s },
        { MediaPlatform::twitter, u"https://x.com/BrisomarQA/status/4200000001"_s },
    };
    bool reused = true;
    QStringList platforms;
    for (const auto& [platform, link] : links) {
        const VideoInfo video = sampleVideo(platform, u"4200000001"_s, link, u"Audio social "_s + title(platform));
        seedOriginal(video);
        const DownloadJob done = save(video, Fixtures::audioProfile(AudioFormat::mp3, 128));
        reused = reused && done.state == JobState::completed && done.reusedOriginal;
        platforms.append(title(platform));
    }
    m_log.record(
        reused, u"Audio social se convierte y reutiliza el original por plataforma"_s, platforms.join(u", "_s));
}

void LocalSuite::openModel()
{
    m_model = std::make_unique<AppModel>(m_engine, nullptr);
    Preferences preferences = m_model->preferences();
    preferences.folder = m_downloads;
    m_model->setPreferences(preferences);
    m_model->setProfile(Fixtures::audioProfile(AudioFormat::mp3, 128));
    m_model->checkEngine();
    awaitModel(
        *m_model, [&] { return !m_model->engineChecking(); }, u"la comprobación del motor"_s);
    if (!m_model->engineReady())
        throw BrisError::message(u"El modelo de la app no encontró el motor: "_s + m_model->engineDetail());

    // The model's post: two clips whose sound waits in the cache.
    const QString address = canonical(modelPost);
    const QJsonObject format { { u"format_id"_s, u"combined"_s },
        { u"url"_s, QUrl::fromLocalFile(m_original).toString(QUrl::FullyEncoded) }, { u"protocol"_s, u"file"_s },
        { u"ext"_s, u"mp4"_s }, { u"vcodec"_s, u"h264"_s }, { u"acodec"_s, u"aac"_s }, { u"width"_s, 640 },
        { u"height"_s, 360 } };
    const QJsonObject post { { u"_type"_s, u"playlist"_s }, { u"id"_s, u"BrisomarQA2"_s },
        { u"title"_s, u"Publicación de prueba"_s }, { u"extractor"_s, u"instagram"_s },
        { u"extractor_key"_s, u"Instagram"_s }, { u"webpage_url"_s, address },
        { u"entries"_s,
            QJsonArray { instagramEntry(u"2000000001"_s, address, TestAudio::seconds, { format }),
                instagramEntry(u"2000000002"_s, address, TestAudio::seconds, { format }) } } };
    const QString document = file(u"model-post.json"_s);
    QFile out(document);
    const QByteArray data = json(post);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size())
        throw SystemError(u"No se pudo escribir %1 (%2)."_s.arg(document, out.errorString()));
    out.close();
    m_engine->serve(*MediaLink::make(address), document);
}

void LocalSuite::checkModelLinks()
{
    const QList<VideoInfo> clips = analyzeInModel(modelPost);
    for (const VideoInfo& clip : clips)
        seedOriginal(clip);
    const QString chosen = clips.value(1).id;
    m_model->chooseVideo(chosen);
    m_log.record(m_model->info() && m_model->info()->id == chosen && m_model->candidates().size() == 2,
        u"Selector mantiene el clip elegido"_s, chosen);

    const qsizetype before = m_model->jobs().size();
    m_model->setLink(otherLink);
    const bool cleared = !m_model->info() && m_model->candidates().isEmpty() && !m_model->analyzedLink();
    m_model->enqueue();
    awaitModel(
        *m_model, [&] { return !m_model->analyzing(); }, u"el análisis del enlace nuevo"_s);
    m_log.record(m_model->jobs().size() == before, u"Cambiar enlace bloquea descargar metadatos anteriores"_s,
        u"%1 trabajos"_s.arg(m_model->jobs().size()));
    m_log.record(cleared, u"Cambiar enlace limpia selección anterior"_s, otherLink);
}

void LocalSuite::checkRealEngine()
{
    SocialValidation::offline(*m_engine, m_root.path(), m_print);
    m_log.record(true, u"Motor real: audio combinado, clip exacto y video silencioso MP4/MKV"_s,
        u"own-post.json, own-separate.json"_s);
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

void LocalSuite::checkConversions()
{
    const VideoInfo video = sampleVideo(
        MediaPlatform::youtube, u"BrisomarQA0"_s, youtubeWatchURL(u"BrisomarQA0"_s), u"Conversión de prueba"_s);
    seedOriginal(video);
    for (const AudioFormat format : allCases<AudioFormat>()) {
        const DownloadJob done = save(video, Fixtures::audioProfile(format, 128));
        const MediaProbe measured = m_engine->probe(done.path.value_or(QString()), std::make_shared<Cancellation>());
        const bool converted = measured.codecs == QStringList { expectedCodec(format) } && measured.audio
            && !measured.video && std::abs(measured.duration - TestAudio::seconds) <= TestAudio::tolerance;
        QString detail = measured.codecs.join(u","_s);
        if (!converted)
            detail += u" · %1 s"_s.arg(measured.duration);
        m_log.record(converted, u"Conversión real "_s + rawValue(format), detail);
    }
}

void LocalSuite::checkQueue()
{
    const QList<VideoInfo> clips = analyzeInModel(modelPost);
    m_model->chooseVideo(clips.value(0).id);
    m_model->setProfile(Fixtures::audioProfile(AudioFormat::mp3, 128));

    // The same version twice while it is pending, then again once it is saved.
    const qsizetype before = m_model->jobs().size();
    m_model->enqueue();
    m_model->enqueue();
    const qsizetype pending = m_model->jobs().size();
    const QUuid first = m_model->jobs().last().id;
    awaitModel(
        *m_model, [&] { return finished(first); }, u"la primera descarga"_s);
    const DownloadJob saved = *modelJob(first);
    if (saved.state != JobState::completed)
        throw BrisError::message(u"La descarga de la cola no terminó: "_s + saved.detail);
    m_model->enqueue();
    m_log.record(pending == before + 1 && m_model->jobs().size() == before + 1, u"Versión ya descargada no se repite"_s,
        QFileInfo(saved.path.value_or(QString())).fileName());

    // A second model on the same data finds the first one's job mid-run.
    m_model->setProfile(Fixtures::audioProfile(AudioFormat::m4a, 128));
    m_model->enqueue();
    const QUuid second = m_model->jobs().last().id;
    {
        AppModel reopened(m_engine, nullptr);
        reopened.checkEngine();
        awaitModel(
            reopened, [&] { return !reopened.engineChecking(); }, u"el motor del modelo reabierto"_s);
        const QList<DownloadJob> jobs = reopened.jobs();
        const auto stateOf = [&](const QUuid& id) {
            for (const DownloadJob& job : jobs)
                if (job.id == id)
                    return std::optional(job.state);
            return std::optional<JobState>();
        };
        const bool kept = jobs.size() == m_model->jobs().size() && stateOf(first) == JobState::completed
            && stateOf(second) == JobState::interrupted;
        m_log.record(kept && !reopened.active() && reopened.pendingCount() == 0,
            u"Reabrir conserva historial e interrumpe trabajos sin autoplay"_s,
            u"%1 trabajos, %2"_s.arg(jobs.size()).arg(stateOf(second) ? rawValue(*stateOf(second)) : u"perdido"_s));
    }
    awaitModel(
        *m_model, [&] { return finished(second); }, u"la segunda descarga"_s);

    QFile::remove(saved.path.value_or(QString()));
    const bool noticed = !saved.fileAvailable();
    m_model->retry(saved);
    awaitModel(
        *m_model, [&] { return finished(first); }, u"el reintento"_s);
    const std::optional<DownloadJob> retried = modelJob(first);
    m_log.record(noticed && retried && retried->state == JobState::completed && retried->fileAvailable(),
        u"Archivo borrado se detecta y permite reintentar"_s, QFileInfo(saved.path.value_or(QString())).fileName());
}

void LocalSuite::checkCancellation()
{
    // A tool that starts a child of its own and then waits: the child is in the
    // tool's process group, which the cancellation must end as a whole.
    const QString script = uR"(const c = require('child_process').spawn(process.execPath,
            ['-e', 'setTimeout(() => {}, 600000)'], { stdio: 'ignore' });
        console.log('CHILD:' + c.pid);
        setTimeout(() => {}, 600000);)"_s;
    const CancellationPtr token = std::make_shared<Cancellation>();
    qint64 child = 0;
    bool running = false;
    QElapsedTimer sinceCancel;
    QString outcome = u"terminó sin cancelarse"_s;
    bool cancelled = false;
    try {
        m_engine->tools().run(u"node"_s, { u"-e"_s, script }, token, 60, [&](const QString& line) {
            if (child != 0 || !line.startsWith(u"CHILD:"_s))
                return;
            child = line.mid(6).trimmed().toLongLong();
            running = child > 0 && !SuiteSupport::processGone(child, 0ms);
            sinceCancel.start();
            token->cancel();
        });
    } catch (const BrisError& error) {
        cancelled = error.isCancelled();
        outcome = error.fullDescription();
    }
    m_log.record(child > 0 && running, u"Proceso hijo de prueba iniciado"_s, u"CHILD:%1"_s.arg(child));
    // A time-out also ends a run as cancelled; only a prompt end is the cancel's.
    const bool prompt = sinceCancel.isValid() && sinceCancel.elapsed() < 10'000;
    m_log.record(cancelled && prompt, u"Cancelación del motor confirmada"_s,
        prompt ? u"%1 ms"_s.arg(sinceCancel.elapsed()) : outcome);
    m_log.record(
        SuiteSupport::processGone(child, 5s), u"Cancelar también termina los procesos hijos"_s, u"PID %1"_s.arg(child));
}

void LocalSuite::checkCache()
{
    const qint64 cached = m_engine->cacheBytes();
    m_log.record(cached > 0, u"Caché mide originales"_s, bytesString(cached));

    m_model->clearCache();
    QList<DownloadJob> finals = m_saved;
    for (const DownloadJob& job : m_model->jobs())
        if (job.state == JobState::completed)
            finals.append(job);
    const bool kept
        = std::all_of(finals.cbegin(), finals.cend(), [](const DownloadJob& job) { return job.fileAvailable(); });
    m_log.record(kept && m_engine->cacheBytes() == 0, u"Vaciar caché conserva las descargas finales"_s,
        u"%1 archivos conservados"_s.arg(finals.size()));
}

void LocalSuite::seedOriginal(const VideoInfo& video)
{
    const QDir entry(QDir(m_engine->paths().cache()).filePath(video.storageID()));
    FileSystem::makeDirectories(entry.path());
    const QString target = entry.filePath(u"source.m4a"_s);
    FileSystem::removeFile(target);
    if (!QFile::copy(m_original, target))
        throw SystemError(u"No se pudo copiar el audio de prueba a %1."_s.arg(target));
    const OriginalRecord record { video.storageID(), u"source.m4a"_s, TestAudio::seconds,
        FileSystem::regularFileSize(target).value_or(0) };
    SuiteSupport::writeJson(entry.filePath(u"source.json"_s), QJsonDocument::fromJson(record.toJson()));
}

DownloadJob LocalSuite::save(const VideoInfo& video, const DownloadProfile& profile)
{
    const DownloadJob done = m_engine->exportJob(
        DownloadJob::make(video, profile, m_downloads, JobState::queued, false), std::make_shared<Cancellation>(), {});
    m_saved.append(done);
    return done;
}

QList<VideoInfo> LocalSuite::analyzeInModel(const QString& link)
{
    m_model->setLink(link);
    m_model->analyze();
    awaitModel(
        *m_model, [&] { return !m_model->analyzing(); }, u"el análisis"_s);
    if (m_model->candidates().size() < 2)
        throw BrisError::message(
            u"El análisis local de la publicación falló: "_s + m_model->banner().value_or(QString()));
    return m_model->candidates();
}

std::optional<DownloadJob> LocalSuite::modelJob(const QUuid& id) const
{
    for (const DownloadJob& job : m_model->jobs())
        if (job.id == id)
            return job;
    return std::nullopt;
}

bool LocalSuite::finished(const QUuid& id) const
{
    const std::optional<DownloadJob> job = modelJob(id);
    return !job || (job->state != JobState::queued && !isActive(job->state));
}

void LocalSuite::awaitModel(AppModel& model, const std::function<bool()>& done, const QString& what)
{
    if (!waitForModel(model, done, modelLimit))
        throw BrisError::message(u"La app no terminó "_s + what + u" a tiempo."_s);
}
