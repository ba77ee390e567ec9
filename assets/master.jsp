{
  "celebs": [
    {
      "name": "Albert Einstein",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Albert_Einstein_Head.jpg",
      "truths": [
        "He was born in Ulm, Germany, in 1879.",
        "He won the 1921 Nobel Prize in Physics for explaining the photoelectric effect.",
        "He published his special theory of relativity in 1905.",
        "He worked as a clerk at the Swiss patent office in Bern.",
        "He played the violin for most of his life."
      ],
      "lies": [
        "He won the Nobel Prize for his theory of relativity.",
        "He was a champion chess player in his youth.",
        "He served as the first President of Israel.",
        "He led the scientists who built the first atomic bomb at Los Alamos."
      ]
    },
    {
      "name": "Marie Curie",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marie_Curie_c1920.jpg",
      "truths": [
        "She was born in Warsaw in 1867.",
        "She was the first woman to win a Nobel Prize.",
        "She won Nobel Prizes in both physics and chemistry.",
        "She discovered the elements polonium and radium together with Pierre Curie.",
        "She named polonium after her native Poland."
      ],
      "lies": [
        "She discovered X-rays.",
        "She won the Nobel Prize in Medicine.",
        "She won the Nobel Peace Prize.",
        "She discovered the element uranium."
      ]
    },
    {
      "name": "Isaac Newton",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/GodfreyKneller-IsaacNewton-1689.jpg",
      "truths": [
        "He was born in Woolsthorpe, Lincolnshire, England.",
        "He set out his laws of motion and gravitation in the Principia.",
        "He built one of the first practical reflecting telescopes.",
        "He was Warden and later Master of the Royal Mint.",
        "He was President of the Royal Society."
      ],
      "lies": [
        "He was a close friend of Galileo.",
        "He discovered the planet Uranus.",
        "He served as Astronomer Royal at Greenwich.",
        "He invented the refracting telescope."
      ]
    },
    {
      "name": "Charles Darwin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charles_Darwin_seated_crop.jpg",
      "truths": [
        "He sailed around the world on HMS Beagle.",
        "He published On the Origin of Species in 1859.",
        "He visited the Galapagos Islands in 1835.",
        "He was born in Shrewsbury, England, in 1809.",
        "He was born on the same day as Abraham Lincoln."
      ],
      "lies": [
        "He never married.",
        "He was a professor of botany at Oxford.",
        "He discovered the structure of DNA.",
        "He coined the phrase \"survival of the fittest\"."
      ]
    },
    {
      "name": "Leonardo da Vinci",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Francesco_Melzi_-_Portrait_of_Leonardo.png",
      "truths": [
        "He painted the Mona Lisa.",
        "He painted The Last Supper on a wall in Milan.",
        "He was born in 1452 near the town of Vinci in Tuscany.",
        "He drew the Vitruvian Man.",
        "He spent his last years in France, where he died in 1519."
      ],
      "lies": [
        "He painted the ceiling of the Sistine Chapel.",
        "He was born in Venice.",
        "He carved the marble statue of David in Florence."
      ]
    },
    {
      "name": "William Shakespeare",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Shakespeare.jpg",
      "truths": [
        "He was born in Stratford-upon-Avon.",
        "He wrote Romeo and Juliet and Hamlet.",
        "He was part-owner of the acting company the Lord Chamberlain's Men.",
        "His 154 sonnets were published in 1609.",
        "He died in 1616."
      ],
      "lies": [
        "He wrote the novel Don Quixote.",
        "He travelled to Italy to study the theatre of Venice.",
        "He was knighted by Queen Elizabeth I.",
        "He wrote the play Doctor Faustus."
      ]
    },
    {
      "name": "Wolfgang Amadeus Mozart",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Wolfgang-amadeus-mozart_1.jpg",
      "truths": [
        "He was born in Salzburg in 1756.",
        "He wrote the opera The Magic Flute.",
        "He was composing short pieces of music by the age of five.",
        "He toured the courts of Europe as a child prodigy.",
        "His Requiem was left unfinished when he died in 1791."
      ],
      "lies": [
        "He lived to the age of eighty.",
        "He composed the Ninth Symphony with its Ode to Joy.",
        "He was completely deaf in his last years."
      ]
    },
    {
      "name": "Ludwig van Beethoven",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Beethoven.jpg",
      "truths": [
        "He was born in Bonn in 1770.",
        "He wrote nine symphonies.",
        "His Ninth Symphony ends with the choral Ode to Joy.",
        "Fidelio is the only opera he wrote.",
        "He moved to Vienna, where he lived for most of his life."
      ],
      "lies": [
        "He married and had five children.",
        "He was a pupil of Johann Sebastian Bach.",
        "He wrote the opera The Marriage of Figaro."
      ]
    },
    {
      "name": "Abraham Lincoln",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Abraham_Lincoln_O-77_matte_collodion_print.jpg",
      "truths": [
        "He was the 16th President of the United States.",
        "He delivered the Gettysburg Address in 1863.",
        "He issued the Emancipation Proclamation.",
        "He was born in a log cabin in Kentucky.",
        "At about 6 feet 4 inches, he was the tallest U.S. president."
      ],
      "lies": [
        "He was the first President to live in the White House.",
        "He was born in Illinois.",
        "He served two full terms as President.",
        "He was a general in the Union Army before becoming President."
      ]
    },
    {
      "name": "Nelson Mandela",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Nelson_Mandela_1994.jpg",
      "truths": [
        "He was President of South Africa from 1994 to 1999.",
        "He shared the 1993 Nobel Peace Prize with F. W. de Klerk.",
        "He trained and worked as a lawyer.",
        "He was released from prison in 1990 after 27 years.",
        "His birthday, 18 July, is Nelson Mandela International Day."
      ],
      "lies": [
        "He was the first President of Kenya.",
        "He won the Nobel Peace Prize alone, in 1984.",
        "He spent his years in prison on the island of Zanzibar."
      ]
    },
    {
      "name": "Mahatma Gandhi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mahatma-Gandhi,_studio,_1931.jpg",
      "truths": [
        "He was born in Porbandar, India, in 1869.",
        "He trained as a lawyer in London.",
        "He led the Salt March to the sea in 1930.",
        "He lived and worked in South Africa for about 21 years.",
        "His birthday, 2 October, is the International Day of Non-Violence."
      ],
      "lies": [
        "He won the Nobel Peace Prize.",
        "He was the first Prime Minister of India.",
        "He became India's first Prime Minister."
      ]
    },
    {
      "name": "Charlie Chaplin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlie_Chaplin_portrait.jpg",
      "truths": [
        "He was born in London in 1889.",
        "His best-known screen character was the Little Tramp.",
        "He co-founded the film company United Artists in 1919.",
        "He made the film The Great Dictator in 1940.",
        "He received an honorary Academy Award in 1972."
      ],
      "lies": [
        "He never made a film with sound.",
        "He starred in The Jazz Singer, the first feature film with spoken dialogue.",
        "He founded the film studio Warner Bros."
      ]
    },
    {
      "name": "Elvis Presley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Elvis_Presley_promoting_Jailhouse_Rock.jpg",
      "truths": [
        "He was born in Tupelo, Mississippi, in 1935.",
        "He is known as the King of Rock and Roll.",
        "His Memphis home, Graceland, is open to visitors.",
        "He served in the U.S. Army and was stationed in West Germany.",
        "Heartbreak Hotel was his first number-one hit in the United States."
      ],
      "lies": [
        "He wrote most of his own songs.",
        "He wrote and first recorded Johnny B. Goode.",
        "He gave many concerts in Europe."
      ]
    },
    {
      "name": "Frida Kahlo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frida_Kahlo,_by_Guillermo_Kahlo.jpg",
      "truths": [
        "She was born in Coyoacán, Mexico City, in 1907.",
        "She is famous for her many self-portraits.",
        "She was married to the muralist Diego Rivera.",
        "Her family home, the Blue House, is now a museum.",
        "The Louvre bought her painting The Frame in 1939."
      ],
      "lies": [
        "She was born in Madrid, Spain.",
        "She founded the Cubist movement together with Georges Braque.",
        "She studied painting in Paris for ten years."
      ]
    },
    {
      "name": "Vincent van Gogh",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Vincent_van_Gogh_-_Self-Portrait_-_Google_Art_Project_(454045).jpg",
      "truths": [
        "He was born in the Netherlands in 1853.",
        "He painted The Starry Night in 1889.",
        "He painted a famous series of sunflowers.",
        "His brother Theo supported him with money for many years.",
        "He made about 860 oil paintings."
      ],
      "lies": [
        "He sold hundreds of paintings in his lifetime.",
        "He sold hundreds of paintings during his lifetime.",
        "He painted The Scream."
      ]
    },
    {
      "name": "Pablo Picasso",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Pablo_picasso_1.jpg",
      "truths": [
        "He was born in Málaga, Spain, in 1881.",
        "He co-founded Cubism with Georges Braque.",
        "He painted Guernica in 1937.",
        "He painted Les Demoiselles d'Avignon in 1907.",
        "He spent most of his adult life in France."
      ],
      "lies": [
        "He studied painting at the Royal Academy in London.",
        "He painted The Persistence of Memory, with its melting clocks.",
        "He painted The Birth of Venus."
      ]
    },
    {
      "name": "Amelia Earhart",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Amelia_Earhart_standing_under_nose_of_her_Lockheed_Model_10-E_Electra,_small.jpg",
      "truths": [
        "She was the first woman to fly solo across the Atlantic Ocean, in 1932.",
        "She disappeared over the Pacific Ocean in 1937.",
        "She was born in Atchison, Kansas, in 1897.",
        "She was awarded the U.S. Distinguished Flying Cross.",
        "She flew a Lockheed Electra on her round-the-world attempt."
      ],
      "lies": [
        "She set a speed record in a jet aircraft.",
        "She founded the airline Pan Am.",
        "She flew fighter planes in the First World War."
      ]
    },
    {
      "name": "Neil Armstrong",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Neil_Armstrong_pose.jpg",
      "truths": [
        "He was the first person to walk on the Moon, in July 1969.",
        "He commanded the Apollo 11 mission.",
        "He was born in Wapakoneta, Ohio, in 1930.",
        "He flew combat missions as a U.S. Navy pilot in the Korean War.",
        "He flew in space on Gemini 8 before Apollo 11."
      ],
      "lies": [
        "He later became a United States senator.",
        "He flew to the Moon twice.",
        "He was a test pilot for the Soviet space programme."
      ]
    },
    {
      "name": "Yuri Gagarin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Yuri_Gagarin_(1961)_-_Restoration.jpg",
      "truths": [
        "He was the first human to travel into space, in April 1961.",
        "His spacecraft was called Vostok 1.",
        "He orbited the Earth once.",
        "He was a pilot in the Soviet Air Force.",
        "Russia celebrates the day of his flight, 12 April, as Cosmonautics Day."
      ],
      "lies": [
        "He walked on the Moon.",
        "He landed his capsule on water.",
        "He later walked on the Moon."
      ]
    },
    {
      "name": "Muhammad Ali",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Muhammad_Ali_NYWTS.jpg",
      "truths": [
        "He was born Cassius Clay in Louisville, Kentucky, in 1942.",
        "He won an Olympic gold medal in Rome in 1960.",
        "He was the first boxer to win the world heavyweight title three times.",
        "He fought Joe Frazier in the \"Thrilla in Manila\" in 1975.",
        "He lit the Olympic cauldron at the 1996 Atlanta Games."
      ],
      "lies": [
        "He retired undefeated.",
        "He was born in Philadelphia.",
        "He never lost a professional fight."
      ]
    },
    {
      "name": "Jesse Owens",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jesse_Owens3.jpg",
      "truths": [
        "He won four gold medals at the 1936 Berlin Olympics.",
        "He was born in Oakville, Alabama, in 1913.",
        "In 1935 he set three world records and tied a fourth within about 45 minutes.",
        "He ran and jumped for Ohio State University.",
        "One of his Olympic gold medals was won in the long jump."
      ],
      "lies": [
        "He set a world record in the high jump.",
        "He won the Olympic marathon in Berlin.",
        "He studied at Harvard University."
      ]
    },
    {
      "name": "Pelé",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Pele_by_John_Mathew_Smith.jpg",
      "truths": [
        "He won the FIFA World Cup three times with Brazil.",
        "He played most of his career for the club Santos.",
        "He played for the New York Cosmos late in his career.",
        "He was 17 when he won his first World Cup, in 1958.",
        "His real name was Edson Arantes do Nascimento."
      ],
      "lies": [
        "He coached Brazil to the 1994 World Cup.",
        "He never played outside Brazil.",
        "He was born in Argentina."
      ]
    },
    {
      "name": "Queen Victoria",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Queen_Victoria_by_Bassano.jpg",
      "truths": [
        "She became Queen of the United Kingdom in 1837, at the age of 18.",
        "She reigned for more than 63 years.",
        "She took the title Empress of India in 1876.",
        "She had nine children.",
        "The Australian state of Victoria is named after her."
      ],
      "lies": [
        "She is the longest-reigning British monarch of all time.",
        "She was the daughter of King George III.",
        "She was born in Hanover, Germany."
      ]
    },
    {
      "name": "Winston Churchill",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sir_Winston_Churchill_-_19086236948.jpg",
      "truths": [
        "He was Prime Minister of the United Kingdom for most of the Second World War.",
        "He won the Nobel Prize in Literature in 1953.",
        "He was born at Blenheim Palace in 1874.",
        "His mother was American.",
        "He served as Prime Minister twice."
      ],
      "lies": [
        "He won the Nobel Peace Prize.",
        "He was Prime Minister when the First World War began.",
        "He never served in the army."
      ]
    },
    {
      "name": "Napoleon Bonaparte",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jacques-Louis_David_-_The_Emperor_Napoleon_in_His_Study_at_the_Tuileries_-_Google_Art_Project.jpg",
      "truths": [
        "He was born on the island of Corsica in 1769.",
        "He crowned himself Emperor of the French in 1804.",
        "He was defeated at the Battle of Waterloo in 1815.",
        "He died in exile on the island of Saint Helena.",
        "The Napoleonic Code of civil law is named after him."
      ],
      "lies": [
        "He was born in Paris.",
        "He was a very short man, about 1.50 metres tall.",
        "He sold Florida to the United States."
      ]
    },
    {
      "name": "George Washington",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gilbert_Stuart_Williamstown_Portrait_of_George_Washington.jpg",
      "truths": [
        "He was the first President of the United States.",
        "He commanded the Continental Army in the American Revolutionary War.",
        "He was born in Virginia in 1732.",
        "His home, Mount Vernon, stands beside the Potomac River.",
        "He served two terms as President."
      ],
      "lies": [
        "He lived in the White House.",
        "He signed the Declaration of Independence.",
        "He was a famous portrait painter before the war."
      ]
    },
    {
      "name": "Martin Luther King Jr.",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Martin_Luther_King,_Jr..jpg",
      "truths": [
        "He gave his \"I Have a Dream\" speech in Washington, D.C., in 1963.",
        "He won the Nobel Peace Prize in 1964.",
        "He was born in Atlanta, Georgia, in 1929.",
        "He led the Montgomery bus boycott of 1955 and 1956.",
        "A U.S. federal holiday in January honours him."
      ],
      "lies": [
        "He served two terms in the United States Senate.",
        "He lived to see the election of Barack Obama.",
        "He studied law at Yale University."
      ]
    },
    {
      "name": "Ada Lovelace",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ada_Lovelace_portrait.jpg",
      "truths": [
        "She was the daughter of the poet Lord Byron.",
        "She wrote what is often called the first computer program.",
        "She wrote about Charles Babbage's Analytical Engine.",
        "The programming language Ada is named after her.",
        "She was born in London in 1815."
      ],
      "lies": [
        "She built the first electronic computer.",
        "She ran a silk factory in Lyon for many years.",
        "She worked with Alan Turing at Bletchley Park."
      ]
    },
    {
      "name": "Nikola Tesla",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Tesla_circa_1890.jpeg",
      "truths": [
        "He was born in 1856 in Smiljan, in today's Croatia.",
        "He developed the alternating-current induction motor.",
        "He worked for a short time for Thomas Edison's company in New York.",
        "The tesla, the SI unit of magnetic flux density, is named after him.",
        "He built the Wardenclyffe Tower on Long Island."
      ],
      "lies": [
        "He invented the telephone.",
        "He was born in Vienna.",
        "He won the Nobel Prize in Physics."
      ]
    },
    {
      "name": "Thomas Edison",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Thomas_Edison2.jpg",
      "truths": [
        "He invented the phonograph, the first machine to record and play back sound.",
        "His laboratory was at Menlo Park, New Jersey.",
        "He held more than 1,000 U.S. patents.",
        "He was born in Milan, Ohio, in 1847.",
        "He developed a long-lasting incandescent light bulb."
      ],
      "lies": [
        "He invented the telephone.",
        "He was a professor of physics at Harvard.",
        "He won the Nobel Prize in Physics."
      ]
    },
    {
      "name": "Galileo Galilei",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Justus_Sustermans_-_Portrait_of_Galileo_Galilei,_1636.jpg",
      "truths": [
        "He was born in Pisa in 1564.",
        "He discovered four large moons of Jupiter in 1610.",
        "He observed the phases of Venus through a telescope.",
        "He was tried by the Roman Inquisition in 1633.",
        "The four moons of Jupiter that he found are called the Galilean moons."
      ],
      "lies": [
        "He discovered the planet Neptune.",
        "He invented the printing press.",
        "He invented the reflecting telescope."
      ]
    },
    {
      "name": "Jane Austen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/CassandraAusten-JaneAusten(c.1810)_hires.jpg",
      "truths": [
        "She wrote Pride and Prejudice.",
        "She was born in Steventon, Hampshire, in 1775.",
        "Her novels were first published without her name on them.",
        "Her portrait appears on the Bank of England ten-pound note.",
        "She wrote Emma and Sense and Sensibility."
      ],
      "lies": [
        "She wrote Jane Eyre.",
        "She wrote Wuthering Heights.",
        "She married a clergyman and had six children."
      ]
    },
    {
      "name": "Charles Dickens",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Dickens_Gurney_head.jpg",
      "truths": [
        "He wrote Oliver Twist and A Christmas Carol.",
        "He was born in Portsmouth in 1812.",
        "As a boy he worked in a factory, pasting labels on pots of boot polish.",
        "Many of his novels first came out in monthly instalments.",
        "He gave reading tours in the United States."
      ],
      "lies": [
        "He wrote Frankenstein.",
        "He served as a member of Parliament.",
        "He wrote The Adventures of Sherlock Holmes."
      ]
    },
    {
      "name": "Mark Twain",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mark_Twain_by_AF_Bradley.jpg",
      "truths": [
        "His real name was Samuel Langhorne Clemens.",
        "He wrote The Adventures of Tom Sawyer.",
        "He worked as a riverboat pilot on the Mississippi.",
        "He was born in Florida, Missouri, in 1835.",
        "He was born in a year Halley's Comet appeared and died in the year it returned."
      ],
      "lies": [
        "He wrote the novel Moby-Dick.",
        "He wrote Moby-Dick.",
        "He served as a general in the Civil War."
      ]
    },
    {
      "name": "Agatha Christie",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Agatha_Christie.png",
      "truths": [
        "She created the detectives Hercule Poirot and Miss Marple.",
        "Her play The Mousetrap has been staged in London since 1952.",
        "She was born in Torquay, England, in 1890.",
        "She also wrote novels under the name Mary Westmacott.",
        "She worked in a hospital dispensary during the First World War."
      ],
      "lies": [
        "She created the detective Sherlock Holmes.",
        "She trained as a surgeon before she began to write.",
        "Her play The Mousetrap closed after a single season."
      ]
    },
    {
      "name": "Audrey Hepburn",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Audrey_Hepburn_1956.jpg",
      "truths": [
        "She was born in Brussels, Belgium, in 1929.",
        "She won the Academy Award for Best Actress for Roman Holiday.",
        "She played Holly Golightly in Breakfast at Tiffany's.",
        "She served as a UNICEF Goodwill Ambassador.",
        "She played Eliza Doolittle in the film My Fair Lady."
      ],
      "lies": [
        "She was a champion figure skater as a girl.",
        "She won the Best Actress award for Breakfast at Tiffany's.",
        "She starred as Maria in The Sound of Music."
      ]
    },
    {
      "name": "Walt Disney",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Walt_Disney_1946.JPG",
      "truths": [
        "He co-created Mickey Mouse in 1928.",
        "He was born in Chicago in 1901.",
        "He won more Academy Awards than anyone else in history.",
        "He opened Disneyland in California in 1955.",
        "Snow White and the Seven Dwarfs was his studio's first feature-length film."
      ],
      "lies": [
        "He drew every Mickey Mouse cartoon himself.",
        "He opened the first Disneyland in Florida.",
        "His first cartoon star was Donald Duck."
      ]
    },
    {
      "name": "Louis Armstrong",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_Armstrong_restored.jpg",
      "truths": [
        "He was born in New Orleans in 1901.",
        "He was nicknamed Satchmo.",
        "He recorded the song What a Wonderful World.",
        "He was a famous trumpet player.",
        "His recording of Hello, Dolly! reached number one in the U.S. in 1964."
      ],
      "lies": [
        "He never recorded a song with words.",
        "He was known by the nickname The Duke.",
        "He wrote the song Yesterday."
      ]
    },
    {
      "name": "Freddie Mercury",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Freddie_Mercury_performing_in_New_Haven,_CT,_November_1977.jpg",
      "truths": [
        "He was the lead singer of the rock band Queen.",
        "He was born in Zanzibar in 1946.",
        "He wrote the song Bohemian Rhapsody.",
        "His birth name was Farrokh Bulsara.",
        "He performed with Queen at the Live Aid concert in 1985."
      ],
      "lies": [
        "He never played the piano on stage.",
        "He began his career as a drummer in a jazz band.",
        "He recorded a duet album with Elton John."
      ]
    },
    {
      "name": "John Lennon",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/John_Lennon_1969_(cropped).jpg",
      "truths": [
        "He was a founding member of the Beatles.",
        "He was born in Liverpool in 1940.",
        "He released the song Imagine in 1971.",
        "He wrote most of the Beatles' songs together with Paul McCartney.",
        "His middle name, Winston, was given to him after Winston Churchill."
      ],
      "lies": [
        "He wrote the song Yesterday on his own.",
        "He was knighted for his services to music.",
        "He released Imagine in 1965, while the Beatles were still together."
      ]
    },
    {
      "name": "Bob Marley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Bob-Marley.jpg",
      "truths": [
        "He was born in Jamaica in 1945.",
        "He led the band Bob Marley and the Wailers.",
        "He recorded the songs One Love and No Woman, No Cry.",
        "He is one of the best-known musicians of reggae.",
        "His album Exodus came out in 1977."
      ],
      "lies": [
        "He was knighted by the Queen.",
        "He wrote and first recorded the song Red Red Wine.",
        "He was the lead singer of the band The Police."
      ]
    },
    {
      "name": "Johann Sebastian Bach",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johann_Sebastian_Bach.jpg",
      "truths": [
        "He was born in Eisenach, Germany, in 1685.",
        "He composed the Brandenburg Concertos.",
        "He worked for many years as cantor of St Thomas Church in Leipzig.",
        "He was a renowned organist.",
        "Several of his sons became composers."
      ],
      "lies": [
        "He had no children.",
        "He spent most of his career in Vienna.",
        "He wrote the opera Don Giovanni."
      ]
    },
    {
      "name": "Frédéric Chopin",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Frederic_Chopin_photo.jpeg",
      "truths": [
        "He was born in Poland in 1810.",
        "He composed mainly for the piano.",
        "He spent most of his adult life in Paris.",
        "Warsaw's main airport is named after him.",
        "He wrote many mazurkas and polonaises."
      ],
      "lies": [
        "He lived to old age in Warsaw.",
        "He wrote nine symphonies.",
        "He wrote nine operas."
      ]
    },
    {
      "name": "Christopher Columbus",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Portrait_of_a_Man,_Said_to_be_Christopher_Columbus.jpg",
      "truths": [
        "He made four voyages across the Atlantic for the Spanish crown.",
        "He was born in Genoa.",
        "His first voyage, in 1492, used the ships Niña, Pinta and Santa María.",
        "On his first voyage he landed in the Bahamas.",
        "His voyages were sponsored by Queen Isabella and King Ferdinand."
      ],
      "lies": [
        "He died rich and honoured in Spain as Viceroy of all the Americas.",
        "He sailed for the King of England.",
        "He landed in Florida in 1492."
      ]
    },
    {
      "name": "Marco Polo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marco_Polo_portrait.jpg",
      "truths": [
        "He was a merchant from Venice.",
        "He travelled to China and served the ruler Kublai Khan.",
        "His travels were written down by Rustichello da Pisa.",
        "He was away from Venice for about 24 years.",
        "His book is known in English as The Travels of Marco Polo."
      ],
      "lies": [
        "He was the first European to sail around Africa.",
        "He wrote his own book while sailing home.",
        "He sailed to the Americas."
      ]
    },
    {
      "name": "Roald Amundsen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Amundsen_in_fur_skins.jpg",
      "truths": [
        "He led the first expedition to reach the South Pole, in December 1911.",
        "He was Norwegian.",
        "He led the first voyage through the Northwest Passage, from 1903 to 1906.",
        "His ship on the South Pole expedition was the Fram.",
        "He flew over the North Pole in the airship Norge in 1926."
      ],
      "lies": [
        "He reached the South Pole after Robert Falcon Scott.",
        "He died of old age at home in Oslo.",
        "He reached the South Pole a month after Scott."
      ]
    },
    {
      "name": "Ernest Shackleton",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ernest_Shackleton_before_1909.jpg",
      "truths": [
        "He led the Endurance expedition to Antarctica from 1914 to 1917.",
        "His ship Endurance was trapped and crushed by pack ice.",
        "He sailed a small lifeboat to South Georgia to fetch help.",
        "He was born in County Kildare, Ireland.",
        "All 28 men of the Endurance crew survived the expedition."
      ],
      "lies": [
        "He was the first person to reach the South Pole.",
        "He died on his way home from the Endurance expedition.",
        "His ship on that expedition was called the Beagle."
      ]
    },
    {
      "name": "Edmund Hillary",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edmund_Hillary,_c._1953.jpg",
      "truths": [
        "He and Tenzing Norgay were the first climbers known to reach the top of Everest.",
        "He reached the summit of Everest on 29 May 1953.",
        "He was from New Zealand.",
        "He worked as a beekeeper.",
        "His portrait is on New Zealand's five-dollar note."
      ],
      "lies": [
        "He was the first person to sail alone around the world.",
        "He climbed Everest without a partner.",
        "He climbed Everest alone."
      ]
    },
    {
      "name": "Florence Nightingale",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Florence_Nightingale_(H_Hering_NPG_x82368).jpg",
      "truths": [
        "She led a team of nurses caring for soldiers in the Crimean War.",
        "She was known as the Lady with the Lamp.",
        "She was named after the Italian city where she was born.",
        "She founded a nursing school at St Thomas' Hospital in London.",
        "She used statistics and diagrams to argue for better hospitals."
      ],
      "lies": [
        "She founded the Red Cross.",
        "She was born in Manchester.",
        "She nursed soldiers in the First World War."
      ]
    },
    {
      "name": "Alan Turing",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alan_Turing_Aged_16.jpg",
      "truths": [
        "He helped break German Enigma codes at Bletchley Park.",
        "He described the Turing machine in 1936.",
        "He proposed the Turing test of machine intelligence.",
        "He was born in London in 1912.",
        "His portrait appears on the Bank of England fifty-pound note."
      ],
      "lies": [
        "He invented the World Wide Web.",
        "He won an Olympic medal in rowing.",
        "He worked on the Manhattan Project."
      ]
    },
    {
      "name": "Babe Ruth",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Babe_Ruth2.jpg",
      "truths": [
        "He played baseball for the New York Yankees.",
        "He began his major-league career as a pitcher for the Boston Red Sox.",
        "He hit 714 home runs in his career.",
        "He was nicknamed the Sultan of Swat.",
        "He was born in Baltimore, Maryland, in 1895."
      ],
      "lies": [
        "He threw with his right hand.",
        "He later managed the New York Yankees to a title.",
        "He played professional American football in the winter."
      ]
    },
    {
      "name": "Serena Williams",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Serena_Williams_at_2013_US_Open.jpg",
      "truths": [
        "She won 23 Grand Slam singles titles.",
        "She won Olympic gold medals in both singles and doubles.",
        "She won many doubles titles with her sister Venus.",
        "She won her first Grand Slam singles title at the 1999 U.S. Open."
      ],
      "lies": [
        "She never won an Olympic gold medal.",
        "She turned professional at the age of twenty.",
        "She never won an Olympic medal."
      ]
    },
    {
      "name": "Usain Bolt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Usain_Bolt_Rio_100m_final_2016k.jpg",
      "truths": [
        "He set the 100 metres world record of 9.58 seconds in 2009.",
        "He is from Jamaica.",
        "He won the Olympic 100 metres three times in a row.",
        "He set the 200 metres world record of 19.19 seconds."
      ],
      "lies": [
        "He never won a relay medal.",
        "He won the marathon at the 2016 Olympics.",
        "He won the Olympic marathon."
      ]
    },
    {
      "name": "Michael Jordan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Jordan_in_2014.jpg",
      "truths": [
        "He won six NBA championships with the Chicago Bulls.",
        "He won two Olympic gold medals with the U.S. team.",
        "He played professional minor-league baseball in 1994.",
        "He wore the number 23 for most of his career.",
        "He played college basketball for the University of North Carolina."
      ],
      "lies": [
        "He never won an Olympic gold medal.",
        "He spent his last seasons playing in Europe.",
        "He was the first pick of the 1984 NBA draft."
      ]
    },
    {
      "name": "Roger Federer",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Roger_Federer_(26_June_2009,_Wimbledon)_2_new.jpg",
      "truths": [
        "He won the men's singles at Wimbledon eight times.",
        "He is from Switzerland.",
        "He won 20 Grand Slam singles titles.",
        "He won an Olympic gold medal in doubles at Beijing 2008."
      ],
      "lies": [
        "He won the French Open ten times.",
        "He never won the French Open.",
        "He played left-handed."
      ]
    },
    {
      "name": "Ayrton Senna",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ayrton_Senna_8.jpg",
      "truths": [
        "He won the Formula One world championship three times.",
        "He was from Brazil.",
        "He won the Monaco Grand Prix six times.",
        "He won all three of his titles driving for McLaren."
      ],
      "lies": [
        "He started his career in rally driving.",
        "He retired from racing to become a team owner.",
        "He also won the Indianapolis 500."
      ]
    },
    {
      "name": "Nadia Comăneci",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Nadia_Comaneci_1976.jpg",
      "truths": [
        "She scored the first perfect 10 in Olympic gymnastics, in 1976.",
        "She was born in Romania.",
        "She was 14 years old at the 1976 Montreal Olympics.",
        "She won three gold medals at the 1976 Olympics."
      ],
      "lies": [
        "She never competed at the Olympics again after 1976.",
        "She later coached the Soviet gymnastics team.",
        "She competed for the Soviet Union."
      ]
    },
    {
      "name": "Steve Jobs",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Steve_Jobs_Headshot_2010-CROP_(cropped_2).jpg",
      "truths": [
        "He co-founded Apple with Steve Wozniak in 1976.",
        "He was chief executive of the animation studio Pixar.",
        "He introduced the first iPhone in 2007.",
        "He founded the computer company NeXT.",
        "He was born in San Francisco in 1955."
      ],
      "lies": [
        "He co-founded Microsoft.",
        "He graduated from Stanford University.",
        "He founded Microsoft."
      ]
    },
    {
      "name": "Alfred Hitchcock",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Hitchcock,_Alfred_02.jpg",
      "truths": [
        "He was born in London in 1899.",
        "He directed Psycho and The Birds.",
        "He made brief cameo appearances in many of his own films.",
        "He hosted the TV series Alfred Hitchcock Presents.",
        "He never won a competitive Academy Award for Best Director."
      ],
      "lies": [
        "He directed the musical The Sound of Music.",
        "He directed the film Jaws.",
        "He began his career as a stage magician."
      ]
    },
    {
      "name": "Julius Caesar",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gaius_Iulius_Caesar_(Vatican_Museum).jpg",
      "truths": [
        "He crossed the Rubicon river with his army in 49 BC.",
        "He was killed on the Ides of March in 44 BC.",
        "The month of July is named after him.",
        "He wrote an account of his wars in Gaul.",
        "He introduced the Julian calendar."
      ],
      "lies": [
        "He was the first Roman emperor.",
        "He was killed in battle against the Gauls.",
        "He conquered Britain and made it a Roman province."
      ]
    },
    {
      "name": "Elizabeth I",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Darnley_stage_3.jpg",
      "truths": [
        "She was the daughter of Henry VIII and Anne Boleyn.",
        "She reigned over England from 1558 to 1603.",
        "Her navy defeated the Spanish Armada in 1588.",
        "She never married.",
        "She was the last monarch of the House of Tudor."
      ],
      "lies": [
        "She had three children.",
        "She reigned for more than 60 years.",
        "She lived to the age of ninety."
      ]
    },
    {
      "name": "Coco Chanel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Coco_Chanel_in_Los_Angeles,_1931_(cropped).jpg",
      "truths": [
        "She founded the fashion house Chanel.",
        "She launched the perfume Chanel No. 5 in 1921.",
        "She was born in Saumur, France, in 1883.",
        "She made the little black dress popular."
      ],
      "lies": [
        "She grew up in a wealthy Parisian family.",
        "She designed the uniforms of the French army.",
        "She was trained as a lawyer."
      ]
    },
    {
      "name": "Harry Houdini",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Harry_Houdini_circa_1899.jpg",
      "truths": [
        "He was born in Budapest in 1874.",
        "His birth name was Erik Weisz.",
        "He was famous for escaping from handcuffs, chains and straitjackets.",
        "He performed the Chinese Water Torture Cell escape.",
        "He campaigned to expose fake spiritualist mediums."
      ],
      "lies": [
        "He drowned during a water escape on stage.",
        "He never flew an aeroplane.",
        "He made the first powered flight across the English Channel."
      ]
    },
    {
      "name": "Orville Wright",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Orville_Wright_1905-crop.jpg",
      "truths": [
        "With his brother Wilbur, he made the first powered aeroplane flights in 1903.",
        "Their first flights took place near Kitty Hawk, North Carolina.",
        "He piloted the very first flight, which lasted about 12 seconds.",
        "He and Wilbur ran a bicycle shop in Dayton, Ohio."
      ],
      "lies": [
        "He was the first to fly across the English Channel.",
        "The very first flight lasted more than an hour.",
        "He died in a plane crash."
      ]
    },
    {
      "name": "Sigmund Freud",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sigmund_Freud,_by_Max_Halberstadt_(cropped).jpg",
      "truths": [
        "He founded psychoanalysis.",
        "He was born in 1856 in Freiberg, in today's Czech Republic.",
        "He wrote The Interpretation of Dreams.",
        "He lived and worked in Vienna for most of his life.",
        "He moved to London in 1938."
      ],
      "lies": [
        "He was born in Berlin.",
        "He was a student of Carl Jung.",
        "He won the Nobel Prize in Medicine."
      ]
    },
    {
      "name": "Claude Monet",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Claude_Monet_1899_Nadar_crop.jpg",
      "truths": [
        "He was a founder of French Impressionism.",
        "His painting Impression, Sunrise gave Impressionism its name.",
        "He painted many pictures of the water lilies in his garden at Giverny.",
        "He was born in Paris in 1840."
      ],
      "lies": [
        "He painted The Starry Night.",
        "His famous water-lily garden was in Arles.",
        "He lost his sight completely by the age of forty."
      ]
    },
    {
      "name": "Michelangelo",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Miguel_%C3%81ngel,_por_Daniele_da_Volterra_(detalle).jpg",
      "truths": [
        "He painted the ceiling of the Sistine Chapel.",
        "He carved the marble statue of David in Florence.",
        "He designed the dome of St Peter's Basilica in Rome.",
        "He was born in 1475 in Caprese, Tuscany."
      ],
      "lies": [
        "He painted the Mona Lisa.",
        "He spent most of his life in Paris.",
        "He sculpted The Thinker."
      ]
    },
    {
      "name": "Salvador Dalí",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Salvador_Dal%C3%AD_1939.jpg",
      "truths": [
        "He painted The Persistence of Memory, with its melting clocks.",
        "He was born in Figueres, Catalonia, in 1904.",
        "He was a leading figure of Surrealism.",
        "He was known for his upturned, waxed moustache.",
        "He designed the logo of Chupa Chups lollipops."
      ],
      "lies": [
        "He co-founded Cubism with Pablo Picasso.",
        "He painted The Starry Night.",
        "He painted Guernica."
      ]
    },
    {
      "name": "J. R. R. Tolkien",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/J._R._R._Tolkien,_ca._1925.jpg",
      "truths": [
        "He wrote The Hobbit and The Lord of the Rings.",
        "He was a professor at the University of Oxford.",
        "He was born in Bloemfontein, South Africa, in 1892.",
        "He invented whole languages, including the Elvish tongues.",
        "He was a friend of the writer C. S. Lewis."
      ],
      "lies": [
        "He wrote The Chronicles of Narnia.",
        "He was born in Edinburgh.",
        "He fought in the Second World War as a tank commander."
      ]
    },
    {
      "name": "Louis Pasteur",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_Pasteur,_foto_av_Paul_Nadar,_Crisco_edit.jpg",
      "truths": [
        "He developed the heating process called pasteurisation.",
        "He made one of the first vaccines against rabies.",
        "He was born in Dole, France, in 1822.",
        "He founded the Pasteur Institute in Paris."
      ],
      "lies": [
        "He discovered penicillin.",
        "He was a famous surgeon at a Paris hospital.",
        "He won the Nobel Prize in Medicine."
      ]
    },
    {
      "name": "Jacques Cousteau",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jacques-Yves_Cousteau_(1972).jpg",
      "truths": [
        "He co-developed the Aqua-Lung diving apparatus.",
        "His research ship was called Calypso.",
        "His film The Silent World won the Palme d'Or in 1956.",
        "He was an officer in the French Navy."
      ],
      "lies": [
        "He discovered the wreck of the Titanic.",
        "He was Canadian.",
        "He was the first person to reach the bottom of the Mariana Trench."
      ]
    },
    {
      "name": "Valentina Tereshkova",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Valentina_Tereshkova_1963.jpg",
      "truths": [
        "She was the first woman to fly in space, in 1963.",
        "Her spacecraft was Vostok 6.",
        "She orbited the Earth 48 times.",
        "Her radio call sign was Chaika, which means seagull."
      ],
      "lies": [
        "She trained as a fighter pilot before flying.",
        "She flew into space in 1973.",
        "She later flew to the Moon."
      ]
    },
    {
      "name": "Sally Ride",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sally_Ride_(1984).jpg",
      "truths": [
        "She was the first American woman in space, in 1983.",
        "She flew on the Space Shuttle Challenger.",
        "She earned a PhD in physics from Stanford University.",
        "She served on the panels that investigated both Space Shuttle disasters."
      ],
      "lies": [
        "She walked on the Moon.",
        "She flew to the Moon on Apollo 17.",
        "She earned her PhD at Harvard University."
      ]
    },
    {
      "name": "Ferdinand Magellan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ferdinand_Magellan.jpg",
      "truths": [
        "He led the first expedition to sail all the way around the world.",
        "He was born in Portugal.",
        "He sailed for the King of Spain.",
        "The Strait of Magellan, near the tip of South America, is named after him.",
        "He died in the Philippines before the voyage was over."
      ],
      "lies": [
        "He completed the voyage and returned home to a hero's welcome.",
        "He returned home a hero after his voyage.",
        "He discovered the Cape of Good Hope."
      ]
    },
    {
      "name": "Hans Christian Andersen",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/HC_Andersen_1869_by_Thora_Hallager.jpg",
      "truths": [
        "He wrote the fairy tale The Little Mermaid.",
        "He was born in Odense, Denmark, in 1805.",
        "He wrote The Ugly Duckling and The Snow Queen.",
        "A statue of his Little Mermaid sits by the harbour in Copenhagen."
      ],
      "lies": [
        "He collected fairy tales together with his brother Wilhelm.",
        "He wrote the story of Pinocchio.",
        "He wrote the first version of Cinderella."
      ]
    },
    {
      "name": "Leo Tolstoy",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Leo_Tolstoy.jpg",
      "truths": [
        "He wrote War and Peace.",
        "He wrote the novel Anna Karenina.",
        "He was born in 1828 on the family estate of Yasnaya Polyana.",
        "He served as an artillery officer in the Crimean War."
      ],
      "lies": [
        "He wrote Crime and Punishment.",
        "He won the Nobel Prize in Literature.",
        "He spent his last years in exile in Paris."
      ]
    },
    {
      "name": "Fyodor Dostoevsky",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Fyodor_Dostoevsky.jpg",
      "truths": [
        "He wrote Crime and Punishment.",
        "He wrote The Brothers Karamazov.",
        "He was sent to a prison camp in Siberia.",
        "He faced a mock execution in 1849."
      ],
      "lies": [
        "He wrote the novel War and Peace.",
        "He worked for many years as a ship's doctor.",
        "He spent most of his life in London."
      ]
    },
    {
      "name": "Jules Verne",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Jules_Verne.jpg",
      "truths": [
        "He wrote Twenty Thousand Leagues Under the Seas.",
        "He wrote Around the World in Eighty Days.",
        "He was born in Nantes, France, in 1828.",
        "He wrote Journey to the Centre of the Earth."
      ],
      "lies": [
        "The War of the Worlds is one of his novels.",
        "He studied medicine in Vienna.",
        "He was a captain in the French navy."
      ]
    },
    {
      "name": "H. G. Wells",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/H._G._Wells.jpg",
      "truths": [
        "He wrote The War of the Worlds.",
        "He wrote The Time Machine.",
        "He wrote The Invisible Man.",
        "He was born in Bromley, Kent, in 1866."
      ],
      "lies": [
        "He wrote Frankenstein.",
        "He was an American journalist.",
        "He wrote Twenty Thousand Leagues Under the Seas."
      ]
    },
    {
      "name": "Mary Shelley",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Mary_Shelley.jpg",
      "truths": [
        "She wrote Frankenstein.",
        "She was the daughter of the writer Mary Wollstonecraft.",
        "She married the poet Percy Bysshe Shelley.",
        "She began Frankenstein during a stay near Lake Geneva in 1816."
      ],
      "lies": [
        "She wrote Dracula.",
        "She was the sister of Lord Byron.",
        "She wrote Wuthering Heights."
      ]
    },
    {
      "name": "Charlotte Brontë",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlotte_Brontë.jpg",
      "truths": [
        "She wrote Jane Eyre.",
        "She first published under the pen name Currer Bell.",
        "Her sisters Emily and Anne were also novelists.",
        "She grew up in Haworth, Yorkshire."
      ],
      "lies": [
        "She wrote Pride and Prejudice.",
        "She lived most of her life in London.",
        "She wrote Wuthering Heights."
      ]
    },
    {
      "name": "Oscar Wilde",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Oscar_Wilde.jpg",
      "truths": [
        "He wrote The Picture of Dorian Gray.",
        "He wrote the play The Importance of Being Earnest.",
        "He was born in Dublin in 1854.",
        "He died in Paris in 1900."
      ],
      "lies": [
        "He wrote Dracula.",
        "He was a professor at Cambridge.",
        "He wrote A Christmas Carol."
      ]
    },
    {
      "name": "Ernest Hemingway",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Ernest_Hemingway.jpg",
      "truths": [
        "He wrote The Old Man and the Sea.",
        "He won the Nobel Prize in Literature in 1954.",
        "He drove an ambulance in Italy in the First World War.",
        "He wrote A Farewell to Arms."
      ],
      "lies": [
        "He wrote The Great Gatsby.",
        "He was born in London.",
        "He never visited Spain."
      ]
    },
    {
      "name": "Edgar Allan Poe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edgar_Allan_Poe.jpg",
      "truths": [
        "He wrote the poem The Raven.",
        "He wrote the story The Tell-Tale Heart.",
        "He was born in Boston in 1809.",
        "He is often credited with inventing the detective story."
      ],
      "lies": [
        "He wrote Moby-Dick.",
        "He lived to the age of eighty.",
        "He wrote the Sherlock Holmes stories."
      ]
    },
    {
      "name": "Arthur Conan Doyle",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Arthur_Conan_Doyle.jpg",
      "truths": [
        "He created the detective Sherlock Holmes.",
        "He trained as a doctor in Edinburgh.",
        "He wrote The Hound of the Baskervilles.",
        "He was born in Edinburgh in 1859."
      ],
      "lies": [
        "Hercule Poirot was his most famous detective.",
        "He was a police inspector in London.",
        "He wrote Treasure Island."
      ]
    },
    {
      "name": "Virginia Woolf",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Virginia_Woolf.jpg",
      "truths": [
        "She wrote Mrs Dalloway.",
        "She wrote To the Lighthouse.",
        "She was a member of the Bloomsbury Group.",
        "She and her husband Leonard founded the Hogarth Press."
      ],
      "lies": [
        "She wrote Jane Eyre.",
        "She was born in New York.",
        "She won the Nobel Prize in Literature."
      ]
    },
    {
      "name": "Dante Alighieri",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Dante_Alighieri.jpg",
      "truths": [
        "He wrote the Divine Comedy.",
        "He was born in Florence.",
        "He was exiled from Florence in 1302.",
        "He died in Ravenna in 1321."
      ],
      "lies": [
        "He wrote The Decameron.",
        "He was a Pope.",
        "He wrote only in Latin."
      ]
    },
    {
      "name": "Miguel de Cervantes",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Miguel_de_Cervantes.jpg",
      "truths": [
        "He wrote Don Quixote.",
        "He lost the use of his left hand at the Battle of Lepanto.",
        "He was held captive in Algiers for five years.",
        "He died in Madrid in 1616."
      ],
      "lies": [
        "He wrote Romeo and Juliet.",
        "He was a king of Spain.",
        "He wrote The Divine Comedy."
      ]
    },
    {
      "name": "Rembrandt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Rembrandt.jpg",
      "truths": [
        "He painted The Night Watch.",
        "He was born in Leiden in 1606.",
        "He painted many self-portraits over his life.",
        "He lived and worked in Amsterdam."
      ],
      "lies": [
        "He painted Girl with a Pearl Earring.",
        "He died a wealthy man.",
        "He was a court painter to the King of Spain."
      ]
    },
    {
      "name": "Johannes Vermeer",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johannes_Vermeer.jpg",
      "truths": [
        "He painted Girl with a Pearl Earring.",
        "He lived and worked in Delft.",
        "He painted The Milkmaid.",
        "Only about 35 paintings are firmly credited to him."
      ],
      "lies": [
        "He painted The Night Watch.",
        "He was a court painter in Madrid.",
        "He painted hundreds of pictures a year."
      ]
    },
    {
      "name": "Raphael",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Raphael.jpg",
      "truths": [
        "He painted The School of Athens in the Vatican.",
        "He was born in Urbino in 1483.",
        "He died in Rome at the age of 37.",
        "He painted the Sistine Madonna."
      ],
      "lies": [
        "The ceiling of the Sistine Chapel is his work.",
        "He lived to the age of ninety.",
        "He trained in Paris under French masters."
      ]
    },
    {
      "name": "Sandro Botticelli",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Sandro_Botticelli.jpg",
      "truths": [
        "He painted The Birth of Venus.",
        "He painted Primavera.",
        "He worked in Florence.",
        "He painted frescoes on the walls of the Sistine Chapel."
      ],
      "lies": [
        "He painted the Mona Lisa.",
        "He was born in Venice.",
        "He only ever carved marble statues."
      ]
    },
    {
      "name": "Edvard Munch",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Edvard_Munch.jpg",
      "truths": [
        "He painted The Scream.",
        "He was Norwegian.",
        "He made several versions of The Scream.",
        "He died in 1944."
      ],
      "lies": [
        "He painted The Starry Night.",
        "He lived all his life in Paris.",
        "He was famous as a sculptor."
      ]
    },
    {
      "name": "Gustav Klimt",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gustav_Klimt.jpg",
      "truths": [
        "He painted The Kiss.",
        "He was born near Vienna in 1862.",
        "He was a founder of the Vienna Secession.",
        "He used gold leaf in many of his paintings."
      ],
      "lies": [
        "He painted The Scream.",
        "He was French.",
        "He painted Guernica."
      ]
    },
    {
      "name": "Andy Warhol",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Andy_Warhol.jpg",
      "truths": [
        "He made prints of Campbell's Soup Cans.",
        "He was a leading figure of Pop Art.",
        "His studio in New York was called The Factory.",
        "He was born in Pittsburgh in 1928."
      ],
      "lies": [
        "He painted The Persistence of Memory.",
        "He spent most of his career in Rome.",
        "He was a famous jazz trumpeter."
      ]
    },
    {
      "name": "Georgia O'Keeffe",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Georgia_O'Keeffe.jpg",
      "truths": [
        "She was famous for her paintings of large flowers.",
        "She lived and painted in New Mexico.",
        "She was married to the photographer Alfred Stieglitz.",
        "She was born in Wisconsin in 1887."
      ],
      "lies": [
        "She painted The Kiss.",
        "She spent most of her career in Paris.",
        "She painted the ceiling of a chapel in Rome."
      ]
    },
    {
      "name": "Antoni Gaudí",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Antoni_Gaudí.jpg",
      "truths": [
        "He designed the Sagrada Família in Barcelona.",
        "He designed Park Güell.",
        "He was born in Catalonia in 1852.",
        "He died after being hit by a tram in 1926."
      ],
      "lies": [
        "He designed the Eiffel Tower.",
        "The Guggenheim Museum in Bilbao is his work.",
        "He spent most of his life in Madrid."
      ]
    },
    {
      "name": "Gustave Eiffel",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Gustave_Eiffel.jpg",
      "truths": [
        "His company built the Eiffel Tower.",
        "His company built the iron frame inside the Statue of Liberty.",
        "He was born in Dijon in 1832.",
        "The Eiffel Tower opened for the World's Fair of 1889."
      ],
      "lies": [
        "He designed the Sagrada Família.",
        "He designed the Golden Gate Bridge.",
        "He was a painter of the Impressionist school."
      ]
    },
    {
      "name": "Johannes Gutenberg",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Johannes_Gutenberg.jpg",
      "truths": [
        "He introduced printing with movable metal type in Europe.",
        "He printed the Gutenberg Bible.",
        "He worked in Mainz, Germany.",
        "He was a goldsmith by training."
      ],
      "lies": [
        "He invented the telescope.",
        "He was born in London.",
        "He printed the first newspaper in America."
      ]
    },
    {
      "name": "Archimedes",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Archimedes.jpg",
      "truths": [
        "He lived in Syracuse, Sicily.",
        "He is said to have shouted Eureka in his bath.",
        "He found close bounds for the value of pi.",
        "He was killed when Roman soldiers took Syracuse."
      ],
      "lies": [
        "He was born in Athens.",
        "He invented the printing press.",
        "He was a Roman emperor."
      ]
    },
    {
      "name": "Aristotle",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Aristotle.jpg",
      "truths": [
        "He was a pupil of Plato.",
        "He taught the young Alexander the Great.",
        "He founded a school in Athens called the Lyceum.",
        "He was born in Stagira in northern Greece."
      ],
      "lies": [
        "He was the teacher of Socrates.",
        "He wrote The Republic.",
        "He was a Roman senator."
      ]
    },
    {
      "name": "Alexander the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Alexander_the_Great.jpg",
      "truths": [
        "He was king of Macedon.",
        "He was taught by Aristotle.",
        "He founded the city of Alexandria in Egypt.",
        "He died in Babylon at the age of 32."
      ],
      "lies": [
        "He conquered China.",
        "He was a Roman emperor.",
        "He lived to the age of seventy."
      ]
    },
    {
      "name": "Cleopatra",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Cleopatra.jpg",
      "truths": [
        "She was the last active ruler of Ptolemaic Egypt.",
        "She had a son with Julius Caesar.",
        "She allied with Mark Antony.",
        "She was of Greek Macedonian descent."
      ],
      "lies": [
        "She built the Great Pyramid of Giza.",
        "She was born in Rome.",
        "She ruled Egypt for over fifty years."
      ]
    },
    {
      "name": "Joan of Arc",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Joan_of_Arc.jpg",
      "truths": [
        "She led French troops at the Siege of Orléans.",
        "She was burned at the stake in Rouen in 1431.",
        "She was declared a saint in 1920.",
        "She was born in Domrémy, France."
      ],
      "lies": [
        "She was a queen of France.",
        "She lived to old age in a convent.",
        "She fought against the Spanish."
      ]
    },
    {
      "name": "Genghis Khan",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Genghis_Khan.jpg",
      "truths": [
        "He founded the Mongol Empire.",
        "His birth name was Temüjin.",
        "He united the Mongol tribes in 1206.",
        "He died in 1227."
      ],
      "lies": [
        "He built the Great Wall of China.",
        "He was a Chinese emperor of the Ming dynasty.",
        "He was born in Persia."
      ]
    },
    {
      "name": "Charlemagne",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Charlemagne.jpg",
      "truths": [
        "He was crowned Emperor by the Pope in 800.",
        "He was King of the Franks.",
        "His capital was at Aachen.",
        "His name means Charles the Great."
      ],
      "lies": [
        "He was the first king of England.",
        "He was a Viking chief.",
        "He lived in the 1200s."
      ]
    },
    {
      "name": "Henry VIII",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Henry_VIII.jpg",
      "truths": [
        "He married six times.",
        "He broke with the Pope and led the Church of England.",
        "He was the father of Elizabeth I.",
        "He was a king of the House of Tudor."
      ],
      "lies": [
        "Queen Victoria was his daughter.",
        "He was beheaded in the Tower of London.",
        "He was King of Scotland."
      ]
    },
    {
      "name": "Catherine the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Catherine_the_Great.jpg",
      "truths": [
        "She was Empress of Russia from 1762 to 1796.",
        "She was born in Stettin, Prussia.",
        "She came to power after her husband Peter III was overthrown.",
        "She wrote letters to the philosopher Voltaire."
      ],
      "lies": [
        "She was Russian by birth.",
        "She was the wife of Peter the Great.",
        "She ruled Russia for over sixty years."
      ]
    },
    {
      "name": "Louis XIV",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Louis_XIV.jpg",
      "truths": [
        "He was known as the Sun King.",
        "He reigned for 72 years.",
        "He moved the royal court to Versailles.",
        "He became king at the age of four."
      ],
      "lies": [
        "He was beheaded during the French Revolution.",
        "He built the Eiffel Tower.",
        "He was King of Spain."
      ]
    },
    {
      "name": "Marie Antoinette",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Marie_Antoinette.jpg",
      "truths": [
        "She was born an Archduchess of Austria.",
        "She married the future Louis XVI of France.",
        "She was executed by guillotine in 1793.",
        "She was a daughter of Empress Maria Theresa."
      ],
      "lies": [
        "She escaped to England after the Revolution.",
        "She was born in Paris.",
        "She was Queen of Spain."
      ]
    },
    {
      "name": "Peter the Great",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Peter_the_Great.jpg",
      "truths": [
        "He founded the city of Saint Petersburg.",
        "He was Tsar of Russia.",
        "He travelled in Western Europe incognito.",
        "He was about two metres tall."
      ],
      "lies": [
        "He was the last of the Russian Tsars.",
        "He was born in Paris.",
        "He sold Alaska to the United States."
      ]
    },
    {
      "name": "Simón Bolívar",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Simón_Bolívar.jpg",
      "truths": [
        "He led several South American countries to independence from Spain.",
        "Bolivia is named after him.",
        "He was born in Caracas in 1783.",
        "He was the first President of Gran Colombia."
      ],
      "lies": [
        "He spent his whole life in Spain.",
        "He led Mexico to independence.",
        "He was a Portuguese explorer."
      ]
    },
    {
      "name": "Lionel Messi",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Lionel_Messi.jpg",
      "truths": [
        "He won the World Cup with Argentina in 2022.",
        "He played for FC Barcelona for more than 15 years.",
        "He won his first Ballon d'Or in 2009.",
        "He joined Inter Miami in 2023."
      ],
      "lies": [
        "He has played for Real Madrid.",
        "He began his professional career in England.",
        "He played for Manchester United."
      ]
    },
    {
      "name": "Michael Phelps",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Michael_Phelps.jpg",
      "truths": [
        "He won 23 Olympic gold medals.",
        "He won eight gold medals at the 2008 Beijing Olympics.",
        "He competed in swimming.",
        "He took part in five Olympic Games."
      ],
      "lies": [
        "He won a gold medal in the marathon.",
        "He competed for Australia.",
        "His first Olympic gold came in 1996."
      ]
    },
    {
      "name": "Simone Biles",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Simone_Biles.jpg",
      "truths": [
        "She is an American gymnast.",
        "Several gymnastics moves are named after her.",
        "She won four gold medals at the 2016 Rio Olympics.",
        "She won the Olympic all-around title in 2016 and 2024."
      ],
      "lies": [
        "She competed for Canada.",
        "She won the Olympic marathon.",
        "She retired before the 2016 Olympics."
      ]
    },
    {
      "name": "Tom Hanks",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Tom_Hanks.jpg",
      "truths": [
        "He won the Best Actor Oscar for Philadelphia.",
        "He won the Best Actor Oscar for Forrest Gump.",
        "He voiced Woody in Toy Story.",
        "He starred in Saving Private Ryan."
      ],
      "lies": [
        "He played James Bond.",
        "He directed Jaws.",
        "He played the lead in Titanic."
      ]
    },
    {
      "name": "Meryl Streep",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Meryl_Streep.jpg",
      "truths": [
        "She has won three Academy Awards.",
        "She starred in The Devil Wears Prada.",
        "She played Margaret Thatcher in The Iron Lady.",
        "She starred in Mamma Mia!"
      ],
      "lies": [
        "She played Holly Golightly in Breakfast at Tiffany's.",
        "She has never been nominated for an Oscar.",
        "She had a role in the first Star Wars film."
      ]
    },
    {
      "name": "Paul McCartney",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Paul_McCartney.jpg",
      "truths": [
        "He was a member of the Beatles.",
        "He formed the band Wings after the Beatles.",
        "He wrote the song Yesterday.",
        "He played bass guitar in the Beatles."
      ],
      "lies": [
        "He was the Beatles' drummer.",
        "He also played in the Rolling Stones.",
        "Imagine is one of his songs."
      ]
    },
    {
      "name": "Steven Spielberg",
      "picurl": "https://commons.wikimedia.org/wiki/Special:FilePath/Steven_Spielberg.jpg",
      "truths": [
        "He directed Jaws.",
        "He directed E.T. the Extra-Terrestrial.",
        "He won the Best Director Oscar for Schindler's List.",
        "He co-founded the studio DreamWorks."
      ],
      "lies": [
        "He directed The Godfather.",
        "He directed 2001: A Space Odyssey.",
        "He has never won an Oscar."
      ]
    }
  ]
}
