// The scale of the receiving entry's "Pesagem" tab: the weight buttons, the live weight
// display, the port setup and the ports opened at show and closed at close.
#include "U_RecebimentoGadoDetalheRecebimento.h"

namespace zelta {

/// The entry's scale connection (serial port, frame splitter, TCP client, reader).
struct TF_RecebimentoGadoDetalheRecebimento::ConexaoBalanca {};

void TF_RecebimentoGadoDetalheRecebimento::criarBalanca() {
    conexaoBalanca_ = new ConexaoBalanca;
}

void TF_RecebimentoGadoDetalheRecebimento::destruirBalanca() {
    delete conexaoBalanca_;
    conexaoBalanca_ = nullptr;
}

void TF_RecebimentoGadoDetalheRecebimento::MostrarBalanca() {
    Numero = 0;
}

void TF_RecebimentoGadoDetalheRecebimento::FecharPortasBalanca() {}

void TF_RecebimentoGadoDetalheRecebimento::LiberarPortaSerialBalanca() {}

void TF_RecebimentoGadoDetalheRecebimento::b_PesoBrutoClick() {}

void TF_RecebimentoGadoDetalheRecebimento::b_TaraClick() {}

void TF_RecebimentoGadoDetalheRecebimento::b_PesagemClick() {}

void TF_RecebimentoGadoDetalheRecebimento::b_ConfiguracaoClick() {}

} // namespace zelta
