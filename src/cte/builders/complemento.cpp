// Fills a model 57 CT-e's complement: delivery forecast, observations, taxpayer fields.
#include "cte/builders/complemento.h"

#include "cte/builders/campos_linha.h"
#include "cte/builders/variante_construcao.h"
#include "cte/xml/digits.h"
#include "platform/texto_campo.h"
#include "records/consultas_conhecimento.h"

namespace cte::builders {

namespace {

using model::TipoDataPeriodo;

void acrescentarCampo(model::Collection<model::ObsContCollectionItem>& campos,
                      std::string_view nome, std::string_view texto) {
    auto& campo = campos.Add();
    campo.xCampo = nome;
    campo.xTexto = texto;
}

bool placaInformada(std::string_view placa) {
    return !emBranco(semCaractere(placa, '-'));
}

}  // namespace

bool temLocalColeta(const db::ResultSet& linha) {
    const std::string coletador = platform::trim(textoCampo(linha, "CODCLI_COL"));
    return !coletador.empty() && coletador != platform::trim(textoCampo(linha, "COD_REM")) &&
           coletador != "0";
}

void preencherPrevisaoEntrega(const db::ResultSet& linha, model::Entrega& entrega) {
    const std::string tipo = platform::trim(textoCampo(linha, "TP_PRE_ENT"));
    if (tipo.empty()) {
        return;
    }
    entrega.TipoData = model::enumFromCode<TipoDataPeriodo>(tipo);
    const auto codigo = inteiroOpcional(tipo);
    if (codigo == 0) {
        entrega.semData.tpPer = TipoDataPeriodo::tdSemData;
    } else if (codigo == 1 || codigo == 2 || codigo == 3) {
        entrega.comData.tpPer = model::enumFromCode<TipoDataPeriodo>(tipo);
        entrega.comData.dProg = dataOuZero(linha, "DT_E_PRO");
    }
    entrega.TipoHora = model::TipoHorarioIntervalo::thSemHorario;
    entrega.comHora.tpHor = model::TipoHorarioIntervalo::thSemHorario;
}

std::string observacao(const ContextoConstrucao& contexto) {
    const db::ResultSet& linha = contexto.linha;
    const VarianteConstrucao& variante = varianteDe(contexto);
    std::string texto;
    for (const char* coluna : {"OBS1", "OBS2", "OBS"}) {
        const std::string parte = textoCampo(linha, coluna);
        if (!emBranco(parte)) {
            texto.append(parte).append(" ");
        }
    }
    if (variante.motoristaNaObservacao && textoCampo(linha, "LOTACAO") == "N") {
        texto.append("\rMotorista: ")
            .append(textoCampo(linha, "MOTORISTA"))
            .append(" - ")
            .append(textoCampo(linha, "PLACA_TRA"))
            .append(" - ")
            .append(textoCampo(linha, "UF_TRA"));
    }
    if (temLocalColeta(linha)) {
        texto.append(" Local de Coleta: ")
            .append(textoCampo(linha, "CIDADE_COL"))
            .append(" - ")
            .append(textoCampo(linha, "UF_COL"));
    }
    if (platform::trim(contexto.empresa.EmpTipoCST) == "5") {
        texto.append(";")
            .append(kSimplesNacionalDocumento)
            .append(variante.separadorSimplesNacional)
            .append(kSimplesNacionalCredito);
    }
    return texto;
}

void preencherCamposContribuinte(ContextoConstrucao& contexto,
                                 model::Collection<model::ObsContCollectionItem>& campos) {
    const db::ResultSet& linha = contexto.linha;
    if (const std::string motorista = textoCampo(linha, "MOTORISTA"); !motorista.empty()) {
        acrescentarCampo(campos, "NOMEMOTORISTA", motorista);
    }
    if (const std::string cpf = textoCampo(linha, "CPF_MOT"); !cpf.empty()) {
        acrescentarCampo(campos, "CPFMOTORISTA", cpf);
    }
    const std::pair<const char*, const char*> placas[] = {{"PLACA", "PLACA_TRA"},
                                                          {"PLACAREBOQUE1", "PLACAC_TRA"},
                                                          {"PLACAREBOQUE2", "PLACA2_TRA"},
                                                          {"PLACAREBOQUE3", "PLACA3_TRA"}};
    for (const auto& [campo, coluna] : placas) {
        if (const std::string placa = textoCampo(linha, coluna); placaInformada(placa)) {
            acrescentarCampo(campos, campo, placa);
        }
    }
    const std::string cnpjPlaca = xml::DocumentoCNPJCPF(contexto.CnpjEmitenteCampoPlaca);
    const std::string obs = textoCampo(linha, "OBS");
    if (!cnpjPlaca.empty() && xml::DocumentoCNPJCPF(contexto.empresa.CGC) == cnpjPlaca &&
        !emBranco(obs)) {
        acrescentarCampo(campos, "Placa", semCaractere(platform::trim(obs), '-'));
    }
    const std::string contrato = textoCampo(linha, "NO_CONTRA");
    if (!emBranco(contrato)) {
        const std::string eixos = platform::trim(
            records::quantidadeEixos(contexto.banco, contexto.NumeroCTe, contexto.SerieCTe));
        const std::string eixosDoVeiculo = platform::trim(textoCampo(linha, "NO_EIXOS"));
        if (!eixos.empty()) {
            acrescentarCampo(campos, "Quantidade_Eixos", eixos);
        } else if (!eixosDoVeiculo.empty()) {
            acrescentarCampo(campos, "Quantidade_Eixos", eixosDoVeiculo);
        }
        acrescentarCampo(campos, "Numero_Contrato", contrato);
    }
    if (const std::string dt = textoCampo(linha, "NO_DT"); !emBranco(dt)) {
        acrescentarCampo(campos, "Numero_DT", dt);
    }
}

void preencherComplemento(ContextoConstrucao& contexto, model::Compl& compl_) {
    preencherPrevisaoEntrega(contexto.linha, compl_.Entrega);
    compl_.xObs = observacao(contexto);
    if (varianteDe(contexto).camposContribuinte) {
        preencherCamposContribuinte(contexto, compl_.ObsCont);
    }
}

}  // namespace cte::builders
