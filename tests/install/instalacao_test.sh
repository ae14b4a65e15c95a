#!/usr/bin/env bash
# The installation as an IT person gets it: `cmake --install` lays a program folder that works
# beside a company folder with no hand copying, and the Debian package holds the same program
# under its prefix with cte-tool on the PATH and its runtime dependencies declared.
#   instalacao_test.sh <source dir> <build dir>
set -euo pipefail
fontes=$1
build=$2
trabalho=$(mktemp -d /tmp/qvcte-instalacao-XXXXXX)
trap 'rm -rf "$trabalho"' EXIT
passaram=0
falharam=0

confere() {
  local descricao=$1
  shift
  if "$@"; then
    passaram=$((passaram + 1))
  else
    echo "FALHOU: $descricao" >&2
    falharam=$((falharam + 1))
  fi
}
contem() { grep -qF -- "$2" <<<"$1"; }

# --- the install tree, beside the demo company
raiz=$trabalho/raiz
"$build/QV/CTE/cte-tool" empresa-demo "$raiz" >/dev/null
cmake --install "$build" --prefix "$raiz" --component programa >/dev/null
programa=$raiz/QV/CTE
for item in VAREr2 cte-tool paises_bacen.csv CTeServicos.ini.modelo Schemas/V300/cte_v3.00.xsd \
  Schemas/V400/cte_v4.00.xsd Schemas/V400/DFeTiposBasicos_v1.00.xsd \
  Schemas/V300/enviCTe_v3.00.xsd; do
  confere "$item instalado" test -s "$programa/$item"
done
for modelo in "$fontes"/resources/Report/*.fr3; do
  confere "Report/$(basename "$modelo") instalado" cmp -s "$modelo" "$programa/Report/$(basename "$modelo")"
done
for anterior in DACTE_2_00-Contig.fr3 DACTE_1_04-Contig.fr3; do
  confere "Report/$anterior instalado" \
    cmp -s "$fontes/resources/Report/DACTE_3_00-Contig.fr3" "$programa/Report/$anterior"
done
confere "o DEDida na raiz do ERP" test -x "$raiz/QV/DEDida"
confere "o simulador fica fora da instalação" test ! -e "$programa/sefaz-simulador"
confere "nenhuma tabela de serviços que mascare a embutida" test ! -e "$programa/CTeServicos.ini"

"$programa/cte-tool" certificado criar-teste --cnpj 23456789000195 \
  --razao "TRANSPORTES SERRA AZUL LTDA" --pasta "$raiz/QV/CERT" >"$trabalho/certificado.txt"
serie=$(sed -n 's/^Número de série: //p' "$trabalho/certificado.txt")
sed -i "s/^SerieCertificado=.*/SerieCertificado=$serie\r/" "$raiz/QV/FIRMA01/VeroviRI.ini"
# prova <VAREr2> [env...]: a proof copy of the demo bill, which reads the templates, schemas and
# country table from the program's folder; its PDF must be the company's DACTE.
prova() {
  local varer2=$1
  shift
  local saida pdf
  saida=$(cd / && env "$@" "$varer2" '\QV\FIRMA01' 22 000101 001 000001 --console 2>&1 </dev/null)
  pdf=$(sed -n 's/.*gravado em \(.*\.pdf\).*/\1/p' <<<"$saida" | head -n 1)
  [ -s "$pdf" ] && grep -qF "TRANSPORTES SERRA AZUL LTDA" <(pdftotext "$pdf" -) ||
    { echo "$saida" >&2; return 1; }
}
# Run from elsewhere with no QVCTE_UNIDADE, the program finds its root from where it lives.
confere "a prova do DACTE sai da instalação" prova "$programa/VAREr2" -u QVCTE_UNIDADE

# --- the Debian package, unpacked in a clean folder
cpack --config "$build/CPackConfig.cmake" -B "$trabalho/pacote" >"$trabalho/cpack.log" 2>&1 ||
  { cat "$trabalho/cpack.log" >&2; exit 1; }
deb=$(ls "$trabalho"/pacote/qvcte_*_amd64.deb)
confere "nome do pacote" contem "$(basename "$deb")" "qvcte_"
depende=$(dpkg-deb -f "$deb" Depends)
for dependencia in libcurl4 libxmlsec1-openssl libfbclient2 libcairo2 libcups2 libzint \
  fonts-liberation fonts-dejavu-core; do
  confere "depende de $dependencia" contem "$depende" "$dependencia"
done
dpkg -x "$deb" "$trabalho/x"
instalado=$trabalho/x/opt/qvcte/QV/CTE
confere "cte-tool no PATH" test "$(readlink "$trabalho/x/usr/bin/cte-tool")" = /opt/qvcte/QV/CTE/cte-tool
confere "cte-tool no prefixo" test -x "$instalado/cte-tool"
confere "templates no pacote" test -s "$instalado/Report/DACTE_3_02.fr3"
confere "DEDida no pacote" test -x "$trabalho/x/opt/qvcte/QV/DEDida"
confere "operação 99 do pacote" contem "$(cd / && "$instalado/VAREr2" 99 </dev/null)" "1 - Cria e Envia XML"
# The packaged program serves a company folder elsewhere, named by QVCTE_UNIDADE; a template
# missing from its folder is written back where it is read.
rm "$instalado/Report/DACTE_3_02.fr3"
confere "a prova do DACTE sai do pacote" prova "$instalado/VAREr2" QVCTE_UNIDADE="$raiz"
confere "o template que faltava volta à pasta do programa" test -s "$instalado/Report/DACTE_3_02.fr3"
confere "chave verificar do pacote" \
  contem "$("$instalado/cte-tool" chave verificar 35261223456789000195570010000001011833171316)" \
  "Chave válida"
confere "chave inválida recusada" \
  bash -c "! '$instalado/cte-tool' chave verificar 35261223456789000195570010000001011833171317 >/dev/null 2>&1"

echo "instalacao: $passaram passed, $falharam failed"
[ "$falharam" -eq 0 ]
