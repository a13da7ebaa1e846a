#pragma once
// The integration routines of the library's shared unit: is an API resource configured,
// is the outside ERP (an API named like PROTHEUS) configured, and the call of the
// database procedure configured for one of its resources.

#include "core/Query.h"

#include <QString>
#include <QVariant>

namespace zelta {

/// Resources of the outside ERP; the resource name is the member name without "ri".
enum class TRecursoIntegracaoProtheus {
    riGRUPO,
    riFAMILIA,
    riPRODUTO,
    riRECEBIMENTOANIMAIS,
    riACERTOPECUARISTA,
    riABATE,
    riQUARTEIO,
    riDESOSSA,
    riRECLASSIFICACAO,
    riREPROCESSO,
    riINVENTARIO,
    riROMANEIOEXPEDICAO,
    riDEVOLUCAOFISICA,
    riRECEPCAOPRODUTO,
};

/// "RECEBIMENTOANIMAIS" for riRECEBIMENTOANIMAIS.
QString nomeRecursoProtheus(TRecursoIntegracaoProtheus recurso);

/// An API named like PROTHEUS with a URL exists.
bool ExisteIntegracaoProtheus();

/// Calls the procedure configured for the resource with the id and the operation letter
/// (0 "I", 1 "U", 2 "D"; for riRECLASSIFICACAO also the extra text), on the library's
/// connection and transaction.  The procedure name comes from the configuration: it is
/// called only when it is a plain name of an existing procedure, and the arguments are
/// passed as bound values.  Problems are shown as information messages and give false;
/// with `mensagem` they are handed back there instead, for the caller to show once its
/// transaction has ended.  Inside an open transaction the call runs under a savepoint, so
/// a failed call leaves the caller's transaction usable (PostgreSQL aborts a transaction
/// on any failed statement).
bool ChamaRecursoProtheus(TRecursoIntegracaoProtheus Recurso, const QString& Id, int Operacao,
                          const QString& Extra = QString(), QString* mensagem = nullptr);

/// The procedure name of the stand-in database for a configured name:
/// "ZELTA_MAT.PKG_X.PRC" gives "zelta_mat_pkg_x_prc"; empty when it is not a plain name.
QString nomeProcedimentoProtheus(const QString& configured);

/// A resource of that name exists for an API whose name contains NomeApi and has a URL.
bool RecursoIntegracaoConfigurado(const QString& NomeApi, const QString& NomeRecurso);

/// The line's utiliza_integ_api_corvanta is 1.
bool UsaIntegracaoApi(const QVariant& utiliza_integ_api_corvanta);
bool UsaIntegracaoApi(const Query& query);
/// The line's modo_operacao_integracao (0 online).
int ModoOperacaoIntegracao(const QVariant& modo_operacao_integracao);
int ModoOperacaoIntegracao(const Query& query);

} // namespace zelta
