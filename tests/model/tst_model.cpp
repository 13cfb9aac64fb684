#include "BrisError.h"
#include "DownloadJob.h"
#include "Fixtures.h"
#include "Preferences.h"
#include "QualityLadder.h"
#include "TestSupport.h"
#include "TextFormatting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using Fixtures::audioProfile;
using Fixtures::videoProfile;

// The model's values: errors, links, profiles, preferences, metadata and jobs.
class TestModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void processDescription_data();
    void processDescription();
    void normalise_data();
    void normalise();
    void describe_data();
    void describe();
    void safeNames_data();
    void safeNames();
    void durationsAndSizes();
    void parse_data();
    void parse();
    void derivedValues();
    void fileAvailable_data();
    void fileAvailable();
    void history();
    void qualityLadder_data();
    void qualityLadder();
    void preferencesFolder_data();
    void preferencesFolder();

private:
    QTemporaryDir m_dir;
};

namespace {

const QString watch = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;

// A status link padded with a query to exactly `bytes` UTF-8 bytes.
QString statusOfBytes(qsizetype bytes)
{
    const QString text = u"https://x.com/a/status/12345?pad=é"_s;
    return text + QString(bytes - text.toUtf8().size(), u'a');
}

const QString ytID = u"dQw4w9WgXcQ"_s;
const MediaLink youtube = *MediaLink::make(u"https://youtu.be/dQw4w9WgXcQ"_s);
const MediaLink instagram = *MediaLink::make(u"https://www.instagram.com/p/Cabcde/"_s);
const QString nothingUsable = u"No se encontró un video publicado de hasta 12 horas con formatos disponibles. "
                              u"Las fotos y publicaciones sin video no se pueden descargar."_s;

QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    value.isUndefined() ? void(object.remove(key)) : void(object.insert(key, value));
    return object;
}

QJsonObject entry(const QString& id, const QString& extractor = u"instagram"_s)
{
    const QJsonObject format { { u"vcodec"_s, u"h264"_s }, { u"acodec"_s, u"aac"_s }, { u"height"_s, 128 },
        { u"width"_s, 128 } };
    return { { u"id"_s, id }, { u"extractor"_s, extractor }, { u"title"_s, u"Clip"_s }, { u"uploader"_s, u"me"_s },
        { u"duration"_s, 12 }, { u"formats"_s, QJsonArray { format } } };
}

QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

QByteArray post(const QJsonArray& entries)
{
    return bytes({ { u"extractor"_s, u"instagram"_s }, { u"entries"_s, entries } });
}

// "count: first title / first author", or the error shown.
QString outcome(const QByteArray& output, const MediaLink& link)
{
    try {
        const QList<VideoInfo> videos = VideoInfo::parseAll(output, link);
        return u"%1: %2 / %3"_s.arg(videos.size()).arg(videos.first().title, videos.first().author);
    } catch (const BrisError& e) {
        return e.errorDescription();
    }
}

QJsonArray entries(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(entry(u"id%1"_s.arg(i)));
    return list;
}

DownloadJob jobIn(const QString& folder, MediaPlatform platform = MediaPlatform::youtube)
{
    const VideoInfo video { u"dQw4w9WgXcQ"_s, u"t"_s, u"a"_s, 212, { { 720, 1280, u"avc1"_s, true, 1000 } }, platform,
        {}, {} };
    return DownloadJob::make(video, {}, folder, JobState::queued, false);
}

} // namespace

// Real yt-dlp 2026.11.23 output: from runs without a network, or put together from its extractors'
// own messages as its ExtractorError and report_error format them. Each row names the extractor.
void TestModel::processDescription_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    const QString signIn = u"La plataforma pide iniciar sesión o restringe este contenido. Probá con un video público "
                           u"disponible. Brisomar no usa tus cuentas ni cookies."_s;
    const QString refused = u"La plataforma rechazó la descarga. Esperá un momento y reintentá."_s;
    const QString failed = u"No se pudo completar la operación. "_s;
    const QString bugReport
        = u"please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out "
          u"the appropriate issue template. Confirm you are on the latest version using  yt-dlp -U"_s;
    const QString noFormat = u"Requested format is not available. Use --list-formats for a list of available formats"_s;

    QTest::newRow("cancel in capitals") << u"ERROR: CANCELLED by user"_s << u"Operación cancelada."_s;
    QTest::newRow("http downloader: disk full")
        << u"ERROR: unable to write data: [Errno 28] No space left on device"_s
        << u"No hay suficiente espacio libre en la carpeta elegida. Elegí otro destino o liberá espacio."_s;
    QTest::newRow("sign in wins over 403") << u"HTTP Error 403: Sign in required"_s << signIn;
    // Asks for cookies and for a bug report at once; a login wall is the likelier cause.
    QTest::newRow("facebook: no video found")
        << u"ERROR: [facebook] 1417995061575415: No video found. Check if this post is accessible in your browser "
           u"without being logged-in. If it is not, then use --cookies-from-browser or --cookies for the "
           u"authentication. See  https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp  for "
           u"how to manually pass cookies. Otherwise, if the post is accessible in browser without being logged-in, "_s
            + bugReport
        << signIn;
    // The id holds "429", which must not pass for a rate limit.
    QTest::newRow("facebook: no name resolution, run offline")
        << u"ERROR: [facebook] 1042938475610429: Unable to download webpage: HTTPSConnection(host='www.facebook.com', "
           u"port=443): Failed to resolve 'www.facebook.com' ([Errno -2] Name or service not known) (caused by "
           u"TransportError(\"HTTPSConnection(host='www.facebook.com', port=443): Failed to resolve "
           u"'www.facebook.com' ([Errno -2] Name or service not known)\"))"_s
        << u"No hay conexión con la plataforma. Revisá tu conexión a internet y reintentá."_s;
    QTest::newRow("youtube: 403 on the media")
        << u"ERROR: unable to download video data: HTTP Error 403: Forbidden"_s << refused;
    QTest::newRow("youtube: 429 on the API")
        << u"ERROR: [youtube] dQw4w9WgXcQ: Unable to download API page: HTTP Error 429: Too Many Requests (caused by "
           u"<HTTPError 429: Too Many Requests>)"_s
        << refused;
    QTest::newRow("instagram: unable to extract")
        << u"ERROR: [Instagram] DRr0P5kEw8Y: Unable to extract LSD token; "_s + bugReport
        << u"La plataforma cambió y el motor todavía no la entiende. Actualizá el motor en Preferencias y reintentá."_s;
    // A warning the tool survived neither classifies the failure nor keeps its bug-report advice.
    QTest::newRow("facebook: warning with advice, then no format")
        << u"WARNING: [facebook] unable to extract uploader; "_s + bugReport
            + u"\nERROR: [facebook] 1417995061575415: "_s + noFormat
        << failed + u"WARNING: [facebook] unable to extract uploader\nERROR: [facebook] 1417995061575415: "_s
            + noFormat;
    QTest::newRow("one 800-char line keeps its raw last 500")
        << QString(300, u'a') + QString(500, u'b') << failed + QString(500, u'b');
}

void TestModel::processDescription()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(BrisError::process(output).errorDescription(), expected);
}

// An empty canonical form means the text is refused.
void TestModel::normalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("yt short link, time dropped") << u"https://youtu.be/dQw4w9WgXcQ?t=42"_s << watch;
    QTest::newRow("yt shorts") << u"https://www.youtube.com/shorts/dQw4w9WgXcQ"_s << watch;
    QTest::newRow("yt upper-case host, blanks around") << u" \n http://M.YouTube.COM/live/dQw4w9WgXcQ#x \t"_s << watch;
    QTest::newRow("fb watch keeps only v") << u"https://www.facebook.com/watch/?v=1234567890123&ref=sharing"_s
                                           << u"https://www.facebook.com/watch/?v=1234567890123"_s;
    QTest::newRow("fb share v") << u"https://www.facebook.com/share/v/AbC12_-x9/"_s
                                << u"https://www.facebook.com/share/v/AbC12_-x9/"_s;
    QTest::newRow("fb reel") << u"https://www.facebook.com/reel/1234567890123?s=1"_s
                             << u"https://www.facebook.com/reel/1234567890123"_s;
    QTest::newRow("fb group permalink") << u"https://mbasic.facebook.com/groups/a.b/permalink/123456/"_s
                                        << u"https://www.facebook.com/groups/a.b/permalink/123456/"_s;
    QTest::newRow("fb.watch") << u"https://fb.watch/AbC12_-x9/?mibextid=q"_s << u"https://fb.watch/AbC12_-x9/"_s;
    QTest::newRow("ig reel, query dropped")
        << u"https://www.instagram.com/reel/C_a-B12xyz/?igsh=abc"_s << u"https://www.instagram.com/reel/C_a-B12xyz/"_s;
    QTest::newRow("ig reels becomes reel")
        << u"https://m.instagram.com/reels/Cabcde"_s << u"https://www.instagram.com/reel/Cabcde"_s;
    QTest::newRow("former x domain, video part kept")
        << u"https://twitter.com/someone/status/1234567890123/video/2?s=20"_s
        << u"https://x.com/someone/status/1234567890123/video/2"_s;
    QTest::newRow("yt first v wins") << u"https://youtube.com/watch?v=aaaaaaaaaaa&v=bbbbbbbbbbb"_s
                                     << u"https://www.youtube.com/watch?v=aaaaaaaaaaa"_s;
    QTest::newRow("4095 bytes examined") << statusOfBytes(4095) << u"https://x.com/a/status/12345"_s;

    QTest::newRow("4096 bytes") << statusOfBytes(4096) << QString();
    QTest::newRow("file url") << u"file:///etc/passwd"_s << QString();
    QTest::newRow("look-alike host") << u"https://youtube.com.evil.example/watch?v=dQw4w9WgXcQ"_s << QString();
    QTest::newRow("credentials") << u"https://user:pass@www.youtube.com/watch?v=dQw4w9WgXcQ"_s << QString();
    QTest::newRow("right-to-left override in a dropped key")
        << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=\u202E"_s << QString();
    QTest::newRow("ig profile") << u"https://www.instagram.com/someone/"_s << QString();
    QTest::newRow("x dot segments") << u"https://x.com/a/status/12345/../../../etc/passwd"_s << QString();
    QTest::newRow("yt id of 10") << u"https://youtu.be/dQw4w9WgXc"_s << QString();
    QTest::newRow("yt id of 12") << u"https://youtu.be/dQw4w9WgXcQx"_s << QString();
    QTest::newRow("yt three segments") << u"https://youtube.com/shorts/dQw4w9WgXcQ/x"_s << QString();
    QTest::newRow("fb v of 4 digits") << u"https://www.facebook.com/watch/?v=1234"_s << QString();
}

void TestModel::normalise()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const std::optional<MediaLink> link = MediaLink::make(text);
    QCOMPARE(link ? link->url() : QString(), canonical);
    if (link) // the canonical form is a fixed point
        QCOMPARE(MediaLink::make(link->url()), link);
}

// "key|label|validation error".
void TestModel::describe_data()
{
    QTest::addColumn<DownloadProfile>("profile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << DownloadProfile() << u"audio-mp3-192-1|MP3 · 192 kbps|(no error)"_s;
    QTest::newRow("mp3 160") << audioProfile(AudioFormat::mp3, 160)
                             << u"audio-mp3-160-1|MP3 · 160 kbps|Elegí una calidad de audio disponible."_s;
    QTest::newRow("flac any bitrate") << audioProfile(AudioFormat::flac, -7) << u"audio-flac-0-1|FLAC|(no error)"_s;
    // A video's key and label leave out the audio fields, which are not checked either.
    DownloadProfile best = videoProfile(VideoContainer::mkv, 0, false);
    best.bitrate = 1;
    QTest::newRow("mkv best") << best << u"video-mkv-0-0|MKV · Máxima|(no error)"_s;
    QTest::newRow("height 1000") << videoProfile(VideoContainer::mp4, 1000, false)
                                 << u"video-mp4-1000-0|MP4 · hasta 1000p|Elegí una resolución disponible."_s;
}

void TestModel::describe()
{
    QFETCH(DownloadProfile, profile);
    QFETCH(QString, expected);
    QCOMPARE(
        u"%1|%2|%3"_s.arg(profile.key(), profile.label(), TestSupport::failure([&] { profile.validate(); })), expected);
}

void TestModel::safeNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // On a FAT, exFAT or NTFS disk.
    QTest::addColumn<QString>("windowsName");
    const auto row = [](const char* name, const QString& title, const QString& safe, const QString& windows = {}) {
        QTest::newRow(name) << title << safe << (windows.isNull() ? safe : windows);
    };
    row("path traversal and line break", u"../../evil/\nname"_s, u"evil  name"_s);
    row("separators and controls", u"a:b\\c\u0000d\u200Be"_s, u"a b c d e"_s);
    row("inner dots and spaces kept", u" .a..b   c. "_s, u"a..b   c"_s);
    row("dots only", u"..."_s, u"Brisomar"_s);
    row("exactly 160 bytes", QString(158, u'a') + u"é"_s, QString(158, u'a') + u"é"_s);
    row("161 bytes lose the last letter", QString(159, u'a') + u"é"_s, QString(159, u'a'));
    row("flags never split", u"a"_s + u"🇦🇷"_s.repeated(30), u"a"_s + u"🇦🇷"_s.repeated(19));
    row("characters only Windows disks refuse", u"¿Qué? *Tú* \"dijo\" <a|b>"_s, u"¿Qué? *Tú* \"dijo\" <a|b>"_s,
        u"¿Qué   Tú   dijo   a b"_s);
    row("a refused character at the end leaves no trailing blank", u"Fin?. "_s, u"Fin?"_s, u"Fin"_s);
    row("nothing but refused characters", u"?*|"_s, u"?*|"_s, u"Brisomar"_s);
}

void TestModel::safeNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, windowsName);
    QCOMPARE(safeName(title), name);
    QCOMPARE(safeName(title, NameRules::windowsDisk), windowsName);
}

void TestModel::durationsAndSizes()
{
    const QStringList texts { timeString(qQNaN()), timeString(59.9), timeString(3600), bytesString(1'234'567) };
    // The tests run in the C locale.
    QCOMPARE(texts, (QStringList { u"Por confirmar"_s, u"0:59"_s, u"1:00:00"_s, u"1.23 MB"_s }));
    QVERIFY(!timeString(std::numeric_limits<double>::max()).isEmpty());
}

void TestModel::parse_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("onYouTube");
    QTest::addColumn<QString>("result");

    const QString tooMany = u"Elegí una publicación individual con hasta 20 videos."_s;
    const QString foreign = u"La plataforma devolvió un enlace de otro servicio o una publicación no compatible."_s;
    const QString live = u"Los directos en curso y estrenos futuros no están disponibles."_s;
    const QJsonObject video = entry(ytID, u"youtube"_s);
    QJsonArray withRepeats = entries(20);
    withRepeats[3] = entry(u"id2"_s);
    withRepeats[4] = with(entry(u"id4"_s), u"duration"_s, 43200.5);

    QTest::newRow("21 entries") << post(entries(21)) << false << tooMany;
    QTest::newRow("20 entries, repeats and too long skipped") << post(withRepeats) << false << u"18: Clip / me"_s;
    QTest::newRow("generic extractor") << post({ entry(u"1"_s, u"Generic"_s) }) << false << foreign;
    QTest::newRow("id with slash") << bytes(entry(u"../etc"_s)) << false << foreign;
    QTest::newRow("is_live") << bytes(with(video, u"is_live"_s, true)) << true << live;
    QTest::newRow("youtube id mismatch") << bytes(entry(u"aaaaaaaaaaa"_s, u"youtube"_s)) << true
                                         << u"El video recibido no coincide con el enlace."_s;
    QTest::newRow("only entry too long") << bytes(with(video, u"duration"_s, 43200.5)) << true << nothingUsable;

    const QJsonObject drm { { u"vcodec"_s, u"h264"_s }, { u"height"_s, 720 }, { u"has_drm"_s, true } };
    QTest::newRow("drm only") << bytes(with(video, u"formats"_s, QJsonArray { drm })) << true << nothingUsable;
    const QByteArray document = bytes(video);
    const QByteArray padded = document + QByteArray(16'000'000 - document.size(), ' ');
    QTest::newRow("16,000,000 bytes") << padded << true << u"1: Clip / me"_s;
    QTest::newRow("16,000,001 bytes") << padded + ' ' << true << u"No se pudo leer la información del video."_s;
    const QJsonObject ig = entry(u"C1"_s);
    QTest::newRow("title cut to 500") << bytes(with(ig, u"title"_s, u"a\nb"_s + QString(600, u'é'))) << false
                                      << u"1: a b"_s + QString(497, u'é') + u" / me"_s;
}

void TestModel::parse()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, onYouTube);
    QFETCH(QString, result);
    QCOMPARE(outcome(output, onYouTube ? youtube : instagram), result);
}

void TestModel::derivedValues()
{
    VideoInfo video { u"C1"_s, u"t"_s, u"a"_s, 1, {}, MediaPlatform::instagram, {}, u"https://c.example/a.jpg"_s };
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("C1", QCryptographicHash::Sha256).toHex());
    QCOMPARE(video.storageID(), u"instagram-"_s + digest);
    QCOMPARE(video.thumbnail(), QUrl(u"https://c.example/a.jpg"_s));
    video.thumbnailURL = u"HTTPS://c.example/a.jpg"_s;
    QCOMPARE(video.thumbnail(), std::nullopt);
    video.provider = MediaPlatform::youtube;
    QCOMPARE(video.storageID(), u"C1"_s);
    QCOMPARE(video.thumbnail(), QUrl(u"https://i.ytimg.com/vi/C1/hqdefault.jpg"_s));
}

void TestModel::fileAvailable_data()
{
    QTest::addColumn<qint64>("recorded"); // -1: absent
    QTest::addColumn<qint64>("onDisk"); // -1: deleted
    QTest::addColumn<bool>("available");
    QTest::newRow("intact") << qint64(10) << qint64(10) << true;
    QTest::newRow("no size recorded") << qint64(-1) << qint64(10) << false;
    QTest::newRow("deleted") << qint64(10) << qint64(-1) << false;
    QTest::newRow("one byte longer") << qint64(10) << qint64(11) << false;
}

void TestModel::fileAvailable()
{
    QFETCH(qint64, recorded);
    QFETCH(qint64, onDisk);
    QFETCH(bool, available);
    const QString path = m_dir.filePath(u"saved.mp3"_s);
    QFile::remove(path);
    if (onDisk >= 0)
        QVERIFY(TestSupport::writeFile(path, QByteArray(onDisk, 'x')));
    DownloadJob job = jobIn(m_dir.path());
    job.path = path;
    job.bytes = recorded >= 0 ? std::optional(recorded) : std::nullopt;
    QCOMPARE(job.fileAvailable(), available);
}

void TestModel::history()
{
    DownloadJob saved = jobIn(m_dir.path(), MediaPlatform::twitter);
    saved.state = JobState::completed;
    saved.path = m_dir.filePath(u"x.mkv"_s);
    saved.bytes = 4'000'000'000;
    saved.actualHeight = 720;
    saved.reusedOriginal = true;
    // What the metadata parser makes of absurd sizes: the ends of the 64-bit range.
    saved.video.formats.append(
        { 480, std::numeric_limits<qint64>::min(), u"vp9"_s, false, std::numeric_limits<qint64>::max() });
    const DownloadJob pending = jobIn(m_dir.path());
    QCOMPARE(DownloadJob::decodeHistory(DownloadJob::encodeHistory({ saved, pending })), (QList { saved, pending }));

    // JSON has no NaN: such values must not make the whole history unreadable.
    DownloadJob odd = pending;
    odd.progress = qQNaN();
    odd.video.duration = qInf();
    const auto reread = DownloadJob::decodeHistory(DownloadJob::encodeHistory({ odd }));
    QVERIFY(reread && reread->first().progress == 0 && !reread->first().video.validSource());

    // A record of the first version still reads.
    const auto first = DownloadJob::fromJson(QJsonDocument::fromJson(R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "video": {"id": "dQw4w9WgXcQ", "title": "t", "author": "a", "duration": 12, "formats": []},
        "profile": {"kind": "audio", "audio": "mp3", "bitrate": 320, "container": "mp4", "height": 1080,
                    "metadata": true},
        "folder": "/tmp/x", "state": "completed", "progress": 1, "detail": "Guardado",
        "created": 700000000.25, "path": "/tmp/x/t.mp3", "bytes": 123, "reusedOriginal": false})")
                                                 .object());
    QVERIFY(first && first->video.validSource());
    QCOMPARE(first->profile.key() + u'|' + first->folder, u"audio-mp3-320-1|/tmp/x"_s);
    QCOMPARE(first->created, QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40, 250), Qt::UTC));
}

// The heights on offer for a video of `heights` ("|"-joined), then a draft height snapped to
// them, then 1440 snapped when the container becomes MKV.
void TestModel::qualityLadder_data()
{
    QTest::addColumn<QList<qint64>>("heights");
    QTest::addColumn<qint64>("draft");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8K video keeps 2160") << QList<qint64> { 4320, 720 } << qint64(2160)
                                         << u"4320|2160|1440|1080|720; 2160; 1440"_s;
    QTest::newRow("4320 on a 4K video falls to 1080")
        << QList<qint64> { 2160, 360 } << qint64(4320) << u"2160|1440|1080|720|480|360; 1080; 1440"_s;
    QTest::newRow("no 1080 on offer") << QList<qint64> { 1000, 700 } << qint64(2160) << u"720; 720; 720"_s;
    QTest::newRow("best available stays") << QList<qint64> { 720 } << qint64(0) << u"720; 0; 720"_s;
}

void TestModel::qualityLadder()
{
    QFETCH(QList<qint64>, heights);
    QFETCH(qint64, draft);
    QFETCH(QString, expected);

    VideoInfo video { ytID, u"Un video"_s, u"Autor"_s, 12, {}, MediaPlatform::youtube, youtubeWatchURL(ytID), {} };
    for (const qint64 height : heights)
        video.formats.append({ height, height * 16 / 9, u"avc1.64001f"_s, true, std::nullopt });
    QStringList labels;
    for (const qint64 height : offeredHeights(video, VideoContainer::mp4))
        labels.append(QString::number(height));
    const qint64 analysed = snapped({ .kind = DownloadKind::video, .height = draft }, video).height;
    const qint64 remuxed
        = snapped({ .kind = DownloadKind::video, .container = VideoContainer::mkv, .height = 1440 }, video).height;
    QCOMPARE(u"%1; %2; %3"_s.arg(labels.join(u'|')).arg(analysed).arg(remuxed), expected);
}

// The download folder a preferences file names; anything but an absolute path
// would land downloads relative to wherever the program was started.
void TestModel::preferencesFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("an absolute folder") << u"/media/usb/Música"_s << true;
    QTest::newRow("a climb out of the working folder") << u"../../../etc"_s << false;
    QTest::newRow("a bare name") << u"Descargas"_s << false;
    QTest::newRow("a tilde, never expanded") << u"~/Descargas"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestModel::preferencesFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, accepted);

    Preferences written;
    written.folder = folder;
    written.metadata = false;
    written.keepEngineCurrent = false;
    const std::optional<Preferences> read = Preferences::decode(written.encode());
    QVERIFY(read);
    QCOMPARE(read->folder, accepted ? folder : Preferences::defaultFolder());
    QVERIFY(!read->metadata);
    QVERIFY(!read->keepEngineCurrent);
    // A file from before the engine could be refreshed keeps it current.
    QVERIFY(Preferences::decode(R"({"folder": "/tmp", "metadata": false})")->keepEngineCurrent);
}

QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
