
À
legacy.protofv.test.legacy"‚
Crate
id (Rid2
color (2.fv.test.legacy.Color:GREENRcolor
label (	:crateRlabel
sizes (BRsizes*
Color
RED	
GREEN