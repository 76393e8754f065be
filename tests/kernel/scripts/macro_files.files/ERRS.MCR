PF 'e1'
BAD
PF 'e2'
