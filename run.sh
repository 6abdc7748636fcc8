#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database when it is absent,
# then runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps

build_dir="build"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" korva-host rpalletproducao

host="$build_dir/host/korva-host"
# The plant's formats ("," decimals, dd/mm/yyyy) unless the caller chose others.
export KORVA_LOCALE="${KORVA_LOCALE:-pt_BR}"
# The demo database: a file (the default), or with
# KORVA_DEMO_DB=postgresql://user@host:port/db a database on a PostgreSQL server.
db="${KORVA_DEMO_DB:-$build_dir/demo.db}"
case "$db" in
  postgresql://* | postgres://*)
    # The server's objects are created when missing; the demo data is written
    # only while the server holds no boxes.
    "$host" setup-server "$db"
    boxes="$("$host" sql "$db" "select count(*) caixas from korva_pcp.lote_entrada" | tail -n 1)"
    if [ "$boxes" = "0" ]; then
      "$host" seed "$db"
    fi
    ;;
  *)
    if [ ! -f "$db" ]; then
      "$host" seed "$db"
    fi
    ;;
esac

# Pallets and boxes per chamber, then the report window.
"$host" sql "$db" -f host/sql/pallets_por_camara.sql
echo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$host" open "$db" --modeless
else
  # No desktop: a picture of the window, then both listings of the demo data as PDF.
  export QT_QPA_PLATFORM=offscreen
  "$host" open "$db" --screenshot "$build_dir/report-window.png"
  "$host" report "$db" --pdf "$build_dir/relatorio-analitico.pdf"
  "$host" report "$db" --sintetico --pdf "$build_dir/relatorio-sintetico.pdf"
  echo
  echo "Window picture:     $build_dir/report-window.png"
  echo "Analytic listing:   $build_dir/relatorio-analitico.pdf"
  echo "Synthetic listing:  $build_dir/relatorio-sintetico.pdf"
fi
