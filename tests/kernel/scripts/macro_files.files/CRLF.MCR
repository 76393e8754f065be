PF 'cr1'
PF 'cr2'
