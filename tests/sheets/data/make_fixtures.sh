#!/usr/bin/env bash
# Regenerates the workbook fixtures with LibreOffice (Debian: libreoffice-calc-nogui) from the
# flat OpenDocument sources here. Formula cells carry no cached value in the sources, so
# LibreOffice computes them and stores its results in each format.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert() {  # format source...
  local format=$1
  shift
  soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to "$format" \
    --outdir . "$@" >/dev/null 2>&1
}
convert xlsx source.fods date1904.fods
convert xls source.fods date1904.fods
convert ods source.fods date1904.fods

# Texts longer than one BIFF record, so the xls carries them in CONTINUE records: a shared
# string with a wide character and a formula's text result.
long="₹$(printf 'x%.0s' $(seq 9000))"
cat > "$work/long.fods" <<FODS
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body><office:spreadsheet><table:table table:name="Long">
  <table:table-row><table:table-cell office:value-type="string"><text:p>$long</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell table:formula="of:=REPT(&quot;ab&quot;;5000)"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>after</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body></office:document>
FODS
convert xls "$work/long.fods"
