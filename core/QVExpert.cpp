// add-in: under construction
