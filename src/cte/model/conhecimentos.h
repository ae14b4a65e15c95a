#pragma once

#include "cte/model/collection.h"
#include "cte/model/cte.h"

#include <string>

namespace cte::model {

// One document of the component's list: the CT-e, its XML texts and its status. The status
// comes from the protocol held in the CT-e, so the two cannot disagree.
struct Conhecimento {
    model::CTe CTe;
    std::string XMLOriginal;  // as written or loaded; with the protocol once processed
    std::string XMLAssinado;  // empty until signed
    std::string NomeArq;      // file it was loaded from or saved to
    std::string Alertas;      // writer alert lines, joined with line breaks
    std::string ErroValidacao;
    std::string ErroValidacaoCompleto;  // with the schema validator's message

    int cStat() const { return CTe.procCTe.cStat; }
    const std::string& Msg() const { return CTe.procCTe.xMotivo; }
    bool Confirmado() const;  // authorised
    bool Processado() const;  // given a final status by the authority
    bool Cancelado() const;
};

using Conhecimentos = Collection<Conhecimento>;

// Where a builder puts its document: the list starts afresh unless a lot is being built, in
// which case the documents accumulate in build order. Returns the new, last document.
Conhecimento& adicionarConhecimento(Conhecimentos& lista, bool envioEmLote);

}  // namespace cte::model
