// Frames per second through the serial path's frame splitter and each reading route,
// measured after the stream has already run for a while (the argument: frames handled
// before timing starts), so that a cost per frame growing with the stream shows up as a
// difference between the rows.  The counters report what the reader holds at the end.
//
// Goal: over one million frames per second per route on one core, constant memory.

#include "scale/FrameSplitter.h"
#include "scale/LeituraBalanca.h"
#include "scale/Pesagem.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace zelta;

namespace {

const FormatoNumerico formato{QLatin1Char(','), QLatin1Char('.')};

// A TOLEDO-style frame: start, blank, 8 digits, stability mark, end.
QString quadro(int i) {
    return QChar(2) + QStringLiteral(" %1E").arg(10000000 + (i % 7) * 10, 8, 10, QLatin1Char('0')) + QChar(3);
}

QStringList quadros() {
    QStringList l;
    for (int i = 0; i < 64; ++i)
        l << quadro(i / 8); // runs of equal weights
    return l;
}

TParametrizacaoPeriferico estacao(const char* modelo, bool armazena) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = QString::fromLatin1(modelo);
    p.TipoRotinaBalanca = QStringLiteral("T");
    p.ArmazenaBuffer = armazena;
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.PosicoesInicioPeso = 2;
    p.TamanhoString = 7;
    p.NumeroDecimais = 1;
    p.PosicoesInicioEstab = 10;
    p.CaracterEstab = QStringLiteral("E");
    p.MascaraStringPeso = QStringLiteral("#,##0.0");
    p.QuantidadeVerificacaoPeso = 3;
    return p;
}

TParametrizacaoPeriferico estacaoGenerica() {
    TParametrizacaoPeriferico p = estacao("", false);
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.PosicoesInicioPeso = 3;
    p.TamanhoString = 8;
    p.PosicoesInicioEstab = 11;
    p.UtilizaEstabilizacaoBalanca = 1;
    return p;
}

void BM_FrameSplitter(benchmark::State& state) {
    // The stream as a port delivers it: chunks that cut frames anywhere.
    QString fluxo;
    for (const QString& q : quadros())
        fluxo += q;
    QList<QString> pedacos;
    for (qsizetype i = 0; i < fluxo.size(); i += 17)
        pedacos << fluxo.mid(i, 17);

    FrameSplitter s;
    s.setStartString(QString(QChar(2)));
    s.setStopString(QString(QChar(3)));
    s.setMaxBufferSize(1000);
    int64_t frames = 0;
    const auto contar = [&frames](const QString& f) {
        benchmark::DoNotOptimize(f.size());
        ++frames;
    };
    for (int64_t antes = 0; frames < state.range(0); ++antes)
        s.feed(pedacos[antes % pedacos.size()], contar);
    frames = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        s.feed(pedacos[i], contar);
        if (++i == pedacos.size())
            i = 0;
    }
    state.SetItemsProcessed(frames);
    state.counters["buffered_chars"] = double(s.bufferedSize());
}

void rota(benchmark::State& state, const TParametrizacaoPeriferico& p, bool pedacos) {
    const QStringList l = quadros();
    QStringList entradas;
    if (pedacos) {
        // Each frame arrives in two pieces: the buffer has to join them.
        for (const QString& q : l)
            entradas << q.left(5) << q.mid(5);
    } else {
        entradas = l;
    }
    LeituraBalanca leitura(TelaPesagem::Caminhao);
    leitura.setFormatoNumerico(formato);
    leitura.ConfigurarBalanca(p);
    for (int64_t i = 0; i < state.range(0) * (pedacos ? 2 : 1); ++i)
        benchmark::DoNotOptimize(leitura.ProcessarLeituraBalanca(p, entradas[i % entradas.size()]));
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(leitura.ProcessarLeituraBalanca(p, entradas[i]));
        if (++i == entradas.size())
            i = 0;
    }
    state.SetItemsProcessed(pedacos ? state.iterations() / 2 : state.iterations());
    state.counters["kept_chars"] = double(leitura.Pesagem().StringLida.size());
}

void BM_ModelRouteToledo(benchmark::State& state) {
    rota(state, estacao("TOLEDO", false), false);
}
void BM_ModelRouteToledoBuffered(benchmark::State& state) {
    rota(state, estacao("TOLEDO", true), true);
}
void BM_ModelRouteLiderBuffered(benchmark::State& state) {
    rota(state, estacao("LIDER", true), true);
}
void BM_GenericReader(benchmark::State& state) {
    rota(state, estacaoGenerica(), false);
}

} // namespace

BENCHMARK(BM_FrameSplitter)->Arg(0)->Arg(1000000);
BENCHMARK(BM_ModelRouteToledo)->Arg(0)->Arg(1000000);
BENCHMARK(BM_ModelRouteToledoBuffered)->Arg(0)->Arg(1000000);
BENCHMARK(BM_ModelRouteLiderBuffered)->Arg(0)->Arg(1000000);
BENCHMARK(BM_GenericReader)->Arg(0)->Arg(1000000);

BENCHMARK_MAIN();
