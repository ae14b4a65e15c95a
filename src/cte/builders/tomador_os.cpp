// Fills the taker of a CT-e OS from the recipient's columns.
#include "cte/builders/tomador_os.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/colunas_parte.h"
#include "cte/builders/email_documento.h"
#include "cte/builders/participantes.h"
#include "platform/texto_campo.h"

namespace cte::builders {

void preencherTomadorOS(ContextoConstrucao& contexto, model::Toma& toma) {
    const ColunasParte destinatario(contexto.linha, "DES");
    destinatario.validar(contexto, "DESTINATÁRIO");
    toma.CNPJCPF = destinatario("CNPJ_CPF");
    // A non-contributor taker has no state registration to declare.
    if (platform::trim(textoCampo(contexto.linha, "CONT_DEST")) != "9") {
        toma.IE = retirarSeparadores(destinatario("INSEST"));
    }
    toma.xNome = nomeParaAmbiente(contexto, destinatario("NOME"));
    toma.fone = platform::trim(destinatario("FONE"));
    toma.enderToma = destinatario.endereco(contexto);
    toma.email = emailDoDocumento(destinatario("EMAIL"));
    toma.enderToma.cMun = municipioOuExterior(contexto, "DESTINATÁRIO", destinatario);
}

}  // namespace cte::builders
