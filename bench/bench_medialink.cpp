// The link normaliser over a mix of accepted and refused links, next to QUrl's
// parsing of the same texts: the floor under any normaliser built on it.
#include "MediaLink.h"

#include <QStringList>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// 1,000 links: half of them accepted, of every platform and form, with varying ids;
// half refused, from profiles and look-alike hosts to ports and encoded tricks.
const QStringList& links()
{
    static const QStringList list = [] {
        const QStringList accepted = {
            u"https://youtu.be/dQw4w9WgX{}?t=42"_s,
            u"https://www.youtube.com/watch?v=dQw4w9WgX{}&list=PL1234"_s,
            u"https://music.youtube.com/watch?v=dQw4w9WgX{}"_s,
            u"https://www.youtube.com/shorts/dQw4w9WgX{}"_s,
            u"https://www.facebook.com/watch/?v=1234567890{}&ref=sharing"_s,
            u"https://m.facebook.com/Some.Page/videos/1234567890{}/"_s,
            u"https://www.facebook.com/share/v/AbC12_{}/"_s,
            u"https://fb.watch/AbC12_-{}/?mibextid=q"_s,
            u"https://www.instagram.com/reel/C_a-B12x{}/?igsh=abc"_s,
            u"https://twitter.com/someone/status/1234567890{}/video/2?s=20"_s,
        };
        const QStringList refused = {
            u"https://www.instagram.com/someone{}/"_s,
            u"https://x.com/someone{}"_s,
            u"https://youtube.com.evil.example/watch?v=dQw4w9WgX{}"_s,
            u"https://user:pass@www.youtube.com/watch?v=dQw4w9WgX{}"_s,
            u"https://x.com:443/a/status/1234567890{}"_s,
            u"https://www.instagram.com/reel/%2e%2e{}/"_s,
            u"https://www.youtube.com/playlist?list=PL{}"_s,
            u"file:///etc/passwd{}"_s,
            u"https://www.facebook.com/watch/?v=12{}"_s,
            u"no es un enlace {}"_s,
        };
        QStringList made;
        for (int i = 0; i < 50; ++i) {
            const QString suffix = u"%1"_s.arg(i, 2, 10, QChar(u'0'));
            for (qsizetype form = 0; form < accepted.size(); ++form) {
                made.append(QString(accepted[form]).replace(u"{}"_s, suffix));
                made.append(QString(refused[form]).replace(u"{}"_s, suffix));
            }
        }
        return made;
    }();
    return list;
}

void normalizeLinks(benchmark::State& state)
{
    const QStringList& texts = links();
    qsizetype accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (const QString& text : texts)
            accepted += MediaLink::make(text).has_value();
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
    state.counters["accepted"] = double(accepted) / double(texts.size());
}

void youtubeIDs(benchmark::State& state)
{
    const QStringList& texts = links();
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString& text : texts)
            found += youtubeID(text).has_value();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

// One strict parse and the parts every rule looks at.
void parseWithQUrl(benchmark::State& state)
{
    const QStringList& texts = links();
    for (auto _ : state) {
        qsizetype valid = 0;
        for (const QString& text : texts) {
            const QUrl url(text, QUrl::StrictMode);
            valid += url.isValid() && !url.host().isEmpty() && !url.path().isEmpty();
        }
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

} // namespace

BENCHMARK(parseWithQUrl);
BENCHMARK(normalizeLinks);
BENCHMARK(youtubeIDs);

BENCHMARK_MAIN();
