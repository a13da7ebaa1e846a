#pragma once
// Loading the workstation's scale station record from ZELTA_PCP: the station row of
// the company and workstation, its default scale item (or a given one) and the item's
// scale model.

#include "scale/ParametrizacaoPeriferico.h"

#include <QString>

namespace zelta {

/// The station record of a company and station, with its default scale item (an item
/// whose PADRAO is 1 or null, or the station row alone when it has no item).  A station
/// without a row gives the reset record (Parametrizado false).
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao);
/// The same with a given scale item (0: the default item, as above).
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                           int itemBalanca);

/// What the receiving list holds after its search (B_LocalizaClick, right after the
/// totals): this workstation's record (NomeEstacao) and, when the station is not set up,
/// the company's scale model from ZELTA_PEC.PARAMETROS in `Balanca`.  The list's
/// FormShow, after its first search, loads once more with the plain
/// CarregarParametrizacaoPeriferico(company, NomeEstacao()), without the fallback.
TParametrizacaoPeriferico CarregarParametrizacaoPerifericoRecebimento(int codigoEmpresa);
/// The fallback alone: when `parametros` is not set up and the company has a parameter
/// row, its `balanca` in upper case becomes the record's `Balanca`.
void AplicarBalancaEmpresa(TParametrizacaoPeriferico& parametros, int codigoEmpresa);

/// Text conversions of the station columns (the text is compared in upper case).  A
/// blank or missing parity reads as "NENHUM".
TParidadePeriferico ParidadeDeTexto(const QString& texto);
TControleFluxo ControleFluxoDeTexto(const QString& texto);
/// A port name as the record keeps it: upper case ("com3" -> "COM3"), except a device
/// path ("/dev/ttyUSB0"), which is case-sensitive and kept as written.
QString NomePortaEstacao(const QString& texto);

} // namespace zelta
