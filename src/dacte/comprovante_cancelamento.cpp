// Prepares the printed cancellation notice and names its PDF.
#include "dacte/comprovante_cancelamento.h"

#include <algorithm>

#include "cte/xml/xml_text.h"
#include "dacte/dacte_textos.h"
#include "dacte/modelos_dacte.h"
#include "report/report_error.h"
#include "report/report_layout.h"
#include "report/template_loader.h"

namespace dacte {

// Checks the key before it becomes part of a file name, and throws ReportError with the offending
// text instead of altering it.
std::string nomeArquivoCancelamento(const std::string& chave) {
    // Digits, and the capitals of an alphanumeric CNPJ: nothing that could leave the folder.
    const bool daChave = std::all_of(chave.begin(), chave.end(), [](char c) {
        // Plain range comparisons keep the test independent of the locale. Lower-case letters fail
        // as well, so a key still carrying its "CTe" prefix is refused because of the "e".
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    });
    // The empty test is needed on its own because all_of is true for an empty range, which would
    // give the bare name "CAN.pdf".
    if (chave.empty() || !daChave) {
        throw report::ReportError("Chave \"" + chave + "\" inválida para o nome do arquivo PDF.");
    }
    return chave + "CAN.pdf";
}

// Builds one row from the record and two variables for the company, then merges them into the
// template.
report::PreparedReport prepararComprovanteCancelamento(const ComprovanteCancelamento& c) {
    report::DataSources dados;
    report::Dataset& linha = dados.add(report::Dataset(
        "frxDBDataset1",
        {"codigo_crt", "serie_crt", "chave", "assinat", "motivo", "data_auto", "hora_auto",
         "prot_cte", "prot_can", "data_crt", "data_can", "vr_presta", "codigo_tm", "desc_tm",
         "remetente", "cnpj_cpf_rem", "destinatario", "cnpj_cpf_dest", "natOper"}));
    const std::size_t i = linha.appendRow();
    // A zero date becomes an empty value, so the cell holds no date at all.
    const auto data = [](platform::TDateTime valor) {
        return valor == 0 ? report::Value() : report::Value(report::DateValue{valor});
    };
    linha.set(i, "codigo_crt", c.codigo_crt);
    linha.set(i, "serie_crt", c.serie_crt);
    linha.set(i, "chave", c.chave);
    linha.set(i, "assinat", c.assinat);
    linha.set(i, "motivo", c.motivo);
    linha.set(i, "data_auto", data(c.data_auto));
    linha.set(i, "hora_auto", c.hora_auto);
    linha.set(i, "prot_cte", c.prot_cte);
    linha.set(i, "prot_can", c.prot_can);
    linha.set(i, "data_crt", data(c.data_crt));
    linha.set(i, "data_can", data(c.data_can));
    linha.set(i, "vr_presta", c.vr_presta);
    linha.set(i, "codigo_tm", c.codigo_tm);
    linha.set(i, "desc_tm", c.desc_tm);
    linha.set(i, "remetente", c.remetente);
    linha.set(i, "cnpj_cpf_rem", c.cnpj_cpf_rem);
    linha.set(i, "destinatario", c.destinatario);
    linha.set(i, "cnpj_cpf_dest", c.cnpj_cpf_dest);
    // This column is composed here, not read from the record: code "5353" and description
    // "TRANSPORTE" give "5353 - TRANSPORTE".
    linha.set(i, "natOper", c.codigo_tm + " - " + c.desc_tm);
    // The host's name column is blank-padded; the blanks would push the CNPJ off the header.
    dados.setVariable("EMPRESA", std::string(cte::xml::Aparar(c.empresa)));
    // Only the company's own number is formatted here; those of the sender and the recipient went
    // into the row as the record holds them.
    dados.setVariable("CNPJ", formatarCNPJCPF(c.cnpjEmpresa));
    const report::Template modelo =
        report::loadTemplate(modeloInterno("ComprovanteCancelamento.fr3"), "CANCELAMENTO");
    return report::prepareReport(modelo, dados);
}

}  // namespace dacte
