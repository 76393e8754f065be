PF 'lf1'
PF 'lf2'
