# The bench's 320x224 pictures of different kinds, made with ImageMagick as BMP files in
# "$work" (which the script that sources this sets): photographs, drawn art, noise-like
# textures, gradients, text and a logo of many hues. The auto palette's bench and the more
# colours' bench both measure them, so that their figures speak of the same pictures.
out() { echo "-type TrueColor BMP3:$work/$1.bmp"; }
# ImageMagick's default font may be missing; any TrueType font does for the text pictures.
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
fontOption=${font:+-font $font}

convert rose: -resize '320x224!' $(out rose)
convert rose: -crop 35x23+0+0 +repage -resize '320x224!' $(out rose-detail)
convert wizard: -resize '320x224!' $(out wizard)
convert logo: -resize '320x224!' $(out logo)
convert -size 320x224 tile:granite: $(out granite)
convert netscape: -resize '320x224!' $(out netscape)
convert -seed 4 -size 320x224 plasma:fractal $(out plasma)
convert -seed 9 -size 320x224 plasma:steelblue-gold $(out plasma-steel-gold)
convert -size 320x224 gradient:navy-orange $(out gradient-navy-orange)
convert -size 320x224 radial-gradient:white-firebrick $(out gradient-radial)
convert -size 320x224 gradient:black-white -rotate 90 -resize '320x224!' $(out gradient-grey)
convert -size 320x224 gradient:darkgreen-lightyellow $fontOption -fill white -stroke black -pointsize 40 \
    -annotate +20+80 'PRESS START' -fill gold -stroke none -pointsize 22 -annotate +24+150 'Kestrane 2026' \
    $(out text-on-gradient)
convert -size 320x224 xc:'#101040' $fontOption -fill '#ffcc00' -pointsize 18 \
    -annotate +8+30 'The quick brown fox jumps' -fill '#40e0d0' -annotate +8+70 'over the lazy dog 0123456789' \
    -fill '#ff4080' -annotate +8+110 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' $(out text-on-dark)
convert -seed 3 -size 320x224 xc: +noise Random $(out noise)
# A logo of many hues: coloured discs and bars, softened so that each has its shades.
convert -size 320x224 xc:'#101028' -fill '#ff3030' -draw 'circle 70,75 70,25' -fill '#30e060' \
    -draw 'circle 160,75 160,25' -fill '#3070ff' -draw 'circle 250,75 250,25' -fill '#ffd020' \
    -draw 'rectangle 20,140 150,200' -fill '#ff40ff' -draw 'rectangle 170,140 300,200' -blur 0x4 \
    $fontOption -fill white -pointsize 28 -annotate +70+128 'KESTRANE' $(out hues-logo)
