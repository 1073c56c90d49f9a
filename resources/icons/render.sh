#!/usr/bin/env bash
# Redraws the bundled PNGs from the SVG sources beside them (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are committed, so a build never runs this.
set -euo pipefail
cd "$(dirname "$0")"
for name in document-edit list-add list-remove document-save dialog-ok dialog-cancel; do
    rsvg-convert -w 16 -h 16 "svg/$name.svg" -o "$name.png"
    # Qt picks the @2x file by itself on a screen scaled to 200 %.
    rsvg-convert -w 32 -h 32 "svg/$name.svg" -o "$name@2x.png"
done
# The window icon: the pixel-tuned page for 16 x 16, the scalable one above that.
rsvg-convert -w 16 -h 16 svg/tavorin-16.svg -o tavorin-16.png
for size in 32 48; do
    rsvg-convert -w "$size" -h "$size" svg/tavorin.svg -o "tavorin-$size.png"
done
